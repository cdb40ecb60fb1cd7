#pragma once
// The system clock's two platform operations for the trusted clock, and the uptime it counts in.
//
//   QVClock::synchronized()   the kernel reports the clock as kept in sync (NTP, chrony, PTP)
//   QVClock::set(t)           clock_settime; false without CAP_SYS_TIME
//   QVClock::uptime()         seconds since boot from CLOCK_BOOTTIME (counts suspended time too)
#include "platform/Clock.h"

namespace qv {

class QVClock {
public:
    QVClock() = delete;

    static bool synchronized();
    static bool set(Clock::WallTime time);
    static double uptime();
};

}  // namespace qv
