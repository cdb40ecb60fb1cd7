#include "core/net/Deadline.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {
constexpr double longestWait = 86400.0 * 365;
}  // namespace

Deadline Deadline::after(double seconds, Clock::time_point from) {
    if (!(seconds > 0)) return Deadline(from);  // also not-a-number
    seconds = std::min(seconds, longestWait);
    return Deadline(from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

int Deadline::millisLeft() const {
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace qv
