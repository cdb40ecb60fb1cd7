#pragma once
// The blocking exchanges of one poll cycle of a meter read with the native Janitza register map:
// the main block, the identity registers (when asked), the extended blocks and the meter's own
// min/max memory (when asked). Runs on the meter's serial queue; the result goes back to the main
// queue, where values() turns it into the sample.
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/meters/MeterValues.h"

namespace qv {

class ModbusTransport;

class JanitzaCycle {
public:
    struct Plan {
        bool readIdentity = false;
        bool readMinMax = false;
        std::set<int> unsupported;  // block start addresses answered with a Modbus exception before
    };

    struct Result {
        // The main block's words, or the failure of its read (then nothing else was read).
        std::vector<std::uint16_t> mainWords;
        std::exception_ptr mainError;
        std::string mainErrorText;

        // Identity (when planned): each value when read; failed = a read failed other than by a
        // Modbus exception answer.
        std::optional<std::int64_t> serial;
        std::optional<std::int64_t> release;
        bool identityFailed = false;

        MeterValues extended;  // the extended blocks read, later ones replacing earlier keys

        bool minMaxRead = false;  // the min/max step ran
        std::unordered_map<int, double> minMaxValues;
        std::unordered_map<int, std::int32_t> minMaxTimes;

        std::set<int> unsupported;  // the plan's set with this cycle's exception answers added

        bool ok() const { return !mainError; }
    };

    // Performs the cycle's exchanges (blocking).
    static Result run(ModbusTransport& transport, Plan plan);

    // The sample of a good cycle: the main block decoded, the extended values written over it, and
    // the derived ratios added.
    static MeterValues values(const Result& result);
};

}  // namespace qv
