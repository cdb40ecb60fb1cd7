#pragma once
// Moments between the program's clock and Qt's date widgets, to the millisecond.
#include <QDateTime>

#include <chrono>

#include "platform/Clock.h"

namespace qv {

inline QDateTime qDateTimeOf(Clock::WallTime time) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

inline Clock::WallTime wallTimeOf(const QDateTime& date) {
    return Clock::WallTime(
        std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::milliseconds(date.toMSecsSinceEpoch())));
}

}  // namespace qv
