#pragma once
// The infrastructure suite's lighting-node address group: the read-only guard of the node vendor's
// web interface allows the fixed read addresses and refuses every address that restarts, resets,
// loads a profile, identifies, uploads software or climbs out of the address space.
#include <functional>
#include <string>

namespace qv {

class NodeAddressChecks {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    static void run(const Check& check);
};

}  // namespace qv
