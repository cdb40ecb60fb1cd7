#include "core/net/SocketWait.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <poll.h>

namespace qv::SocketWait {

namespace {
// The one place this file reads a clock: only durations matter here.
std::chrono::steady_clock::time_point monotonicNow() { return std::chrono::steady_clock::now(); }
}  // namespace

int millis(double seconds) {
    if (!(seconds > 0)) return 0;  // also not-a-number
    const double ms = std::trunc(seconds * 1000.0);
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

int ready(int fd, short events, int timeoutMs) {
    if (timeoutMs < 0) timeoutMs = 0;
    const auto deadline = monotonicNow() + std::chrono::milliseconds(timeoutMs);
    int remaining = timeoutMs;
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, remaining);
        if (result > 0) return 1;
        if (result == 0) return 0;
        if (errno != EINTR) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonicNow());
        remaining = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
}

}  // namespace qv::SocketWait
