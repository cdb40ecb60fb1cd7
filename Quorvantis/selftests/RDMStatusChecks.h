#pragma once
// The infrastructure suite's RDM status group: one sample STATUS_MESSAGES answer (an
// over-temperature error and a low-fluid warning) through the status message decoder.
#include <functional>
#include <string>

namespace qv {

class RDMStatusChecks {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    static void run(const Check& check);
};

}  // namespace qv
