#include "core/identity/QVClock.h"

#include <sys/timex.h>
#include <time.h>

namespace qv {

bool QVClock::synchronized() {
    timex state{};
    const int result = ::adjtimex(&state);
    return result != -1 && result != TIME_ERROR && (state.status & STA_UNSYNC) == 0;
}

bool QVClock::set(Clock::WallTime time) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    timespec value{};
    value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    if (value.tv_nsec < 0) {
        value.tv_nsec += 1'000'000'000;
        value.tv_sec -= 1;
    }
    return ::clock_settime(CLOCK_REALTIME, &value) == 0;
}

double QVClock::uptime() {
    timespec value{};
    ::clock_gettime(CLOCK_BOOTTIME, &value);
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}

}  // namespace qv
