#pragma once
// Notices values that a meter model answers with a constant 0 because it does not measure them
// (the measured neutral current I4 and the crest factors): after ten minutes of measuring time at
// exactly 0 under conditions in which a real reading cannot be 0, a value counts as not delivered.
// One tracker per connection to a meter; a plain value, no locks.
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/meters/MeterValues.h"

namespace qv {

class UndeliveredValues {
public:
    using Time = std::chrono::system_clock::time_point;

    static constexpr double minDuration = 600;  // s of accumulated zero time under load
    static constexpr double minCurrent = 1;     // A: above this a phase current counts as load
    static constexpr double minVoltage = 50;    // V: above this a phase voltage counts as present
    static constexpr int i4 = 10085;
    static constexpr int computedNeutral = 19018;
    static constexpr std::array<int, 3> crestU = {11631, 11633, 11635};
    static constexpr std::array<int, 3> crestI = {11637, 11639, 11641};
    static constexpr std::array<int, 7> candidates = {10085, 11631, 11633, 11635,
                                                      11637, 11639, 11641};
    static constexpr std::string_view label = "vom Messgerät nicht geliefert";

    std::set<int> missing;               // judged not delivered
    std::set<int> delivered;             // seen non-zero at least once
    std::map<int, double> zeroTime;      // seconds accumulated at 0 under load
    std::optional<Time> last;            // time of the previous update

    void reset();

    // Feeds one poll; answers whether `missing` changed.
    bool update(const MeterValues& values, Time at);

    // For a candidate: whether a 0 there would be implausible now. Nothing for other addresses.
    static std::optional<bool> mustBeNonZero(int address, const MeterValues& values);

    // The values without the missing addresses.
    MeterValues filtered(const MeterValues& values) const;

    // Why the value at `address` is shown as not delivered.
    static std::string reason(int address);
};

}  // namespace qv
