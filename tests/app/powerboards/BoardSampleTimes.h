#pragma once
// Times of board history samples in the mirror's tests, as seconds since 1970.
#include <vector>

#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

namespace qv::test {

inline Clock::WallTime boardTime(double seconds) { return *fromUnixSeconds(seconds); }

inline std::vector<double> sampleDates(const std::vector<TovrelindaxStore::Sample>& samples) {
    std::vector<double> out;
    for (const auto& sample : samples) out.push_back(toUnixSeconds(sample.date));
    return out;
}

}  // namespace qv::test
