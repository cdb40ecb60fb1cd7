#pragma once
// The system clock's two platform operations for the trusted clock, and the uptime it counts in.
//
//   QVClock::synchronized()   the kernel reports the clock as kept in sync (NTP, chrony, PTP)
//   QVClock::set(t)           clock_settime; false without CAP_SYS_TIME
//   QVClock::uptime()         seconds since boot from CLOCK_BOOTTIME (counts suspended time too)
//   QVClock::monotonic()      seconds of the program's monotonic clock (qv::clock(), so tests can move it)
//   QVClock::bootID()         /proc/sys/kernel/random/boot_id trimmed, or ""
//   QVClock::randomHex(16)    32 lower-case hex digits from the secure random source
#include "platform/Clock.h"

#include <cstddef>
#include <string>

namespace qv {

class QVClock {
public:
    QVClock() = delete;

    static bool synchronized();
    static bool set(Clock::WallTime time);
    static double uptime();
    static double monotonic();
    static std::string bootID();
    static std::string randomHex(std::size_t bytes);
};

}  // namespace qv
