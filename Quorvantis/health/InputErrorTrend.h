#pragma once
// The input-error trend of one switch port between polls: the errors new since the last reading,
// the learned normal rate, and the runs of elevated and normal polls that raise and end the
// "anhaltend Eingangsfehler" problem (raised on the third elevated poll in a row, ended on the
// third normal poll in a row).
//
// A counter that reads lower than before was reset (a restarted switch, cleared counters, a
// wrapped 32-bit counter): the errors since the reset are the new reading itself, never the
// difference taken across the reset, which would look like billions of new errors.
#include <cstdint>
#include <optional>

namespace qv {

struct InputErrorTrend {
    std::optional<double> learnedRate;  // errors per second in normal polls
    int elevatedInRow = 0;
    int normalInRow = 0;

    // The errors counted since the previous reading of the counter.
    static std::uint64_t newErrors(std::uint64_t previous, std::uint64_t current);

    // One poll with `newErrors` over `seconds`; `open` tells whether the problem is open now.
    // Gives whether the problem is active, or nothing when the interval is not usable (0 s or
    // less), in which case nothing is changed. `errorsPerPoll` is the least number of new errors
    // of an elevated poll (a negative setting counts as 0).
    std::optional<bool> step(std::uint64_t newErrors, double seconds, double errorsPerPoll, bool open);

    // The rate of the last usable poll.
    double lastRate = 0;
};

}  // namespace qv
