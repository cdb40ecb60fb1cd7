#pragma once
// The infrastructure suite's reader and adapter group: the wireless-receiver reply parser, the two
// VLAN text parsers and the VLAN display name, the warning about two adapters in one subnet, the
// UPS alarm texts and battery date, and the meter poll back-off. Fixed samples only: no files,
// sockets or health engine.
#include <functional>
#include <string>

namespace qv {

class ReaderAdapterChecks {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    static void run(const Check& check);
};

}  // namespace qv
