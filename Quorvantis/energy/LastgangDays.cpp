// The local calendar days of the load profile's answers: today, yesterday, and what a caller
// without login may see. Days of 23 or 25 hours (daylight-saving changes) count as calendar days.
#include <ctime>

#include "Quorvantis/energy/Lastgang.h"

namespace qv {

namespace {

// Local midnight `daysBack` days before the day of `now`; mktime counts 23- and 25-hour days right.
// Where the calendar cannot tell (a date beyond what it handles), whole days of 86,400 s.
Clock::WallTime lastgangLocalMidnight(Clock::WallTime now, int daysBack) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    const auto plainMidnight = [&] {
        auto day = seconds / 86'400;
        if (seconds % 86'400 < 0) --day;
        return Clock::WallTime(std::chrono::seconds((day - daysBack) * 86'400));
    };
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return plainMidnight();
    local.tm_hour = 0, local.tm_min = 0, local.tm_sec = 0;
    local.tm_mday -= daysBack;
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);
    if (start == static_cast<std::time_t>(-1)) return plainMidnight();
    return std::chrono::system_clock::from_time_t(start);
}

}  // namespace

bool Lastgang::openRange(Clock::WallTime from, Clock::WallTime to, Clock::WallTime now) {
    return from >= yesterday(now) - std::chrono::seconds(60) && toSeconds(to - from) <= longestOpenRange;
}

Clock::WallTime Lastgang::startOfDay(Clock::WallTime now) { return lastgangLocalMidnight(now, 0); }

Clock::WallTime Lastgang::yesterday(Clock::WallTime now) { return lastgangLocalMidnight(now, 1); }

}  // namespace qv
