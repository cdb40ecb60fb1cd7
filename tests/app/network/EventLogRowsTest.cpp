// The event log page's lines: the counter, the level symbols and tints, the time of day and the
// monitor's order kept as it is.
#include "Quorvantis/network/EventLogRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qv {
namespace {

NetEvent loggedEvent(std::string id, NetEvent::Level level, std::string text, Clock::WallTime date) {
    return NetEvent{std::move(id), date, level, std::move(text), "Netzwerk", std::nullopt};
}

// A wall time at the given local time of day on 18 December 2026.
Clock::WallTime todayAt(int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 18;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(EventLogRows, CounterUsesOneWordForEveryNumber) {
    for (const auto& [count, text] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "0 Ereignisse"}, {1, "1 Ereignisse"}, {12, "12 Ereignisse"}, {500, "500 Ereignisse"}})
        EXPECT_EQ(EventLogRows::countText(count), text);
}

TEST(EventLogRows, LevelsHaveTheirSymbolAndTint) {
    struct Case {
        NetEvent::Level level;
        const char* symbol;
        EventLogTint tint;
    };
    for (const auto& c : {Case{NetEvent::Level::info, "info.circle", EventLogTint::secondary},
                          Case{NetEvent::Level::warning, "exclamationmark.triangle.fill", EventLogTint::orange},
                          Case{NetEvent::Level::alarm, "exclamationmark.octagon.fill", EventLogTint::red}}) {
        EXPECT_EQ(EventLogRows::symbol(c.level), c.symbol);
        EXPECT_EQ(EventLogRows::tint(c.level), c.tint);
    }
}

TEST(EventLogRows, TimeOfDayHasTwoDigitsEachAndDropsFractions) {
    struct Case {
        Clock::WallTime date;
        const char* text;
    };
    for (const auto& c : {Case{todayAt(9, 5, 7), "09:05:07"}, Case{todayAt(23, 59, 59) + std::chrono::milliseconds(999), "23:59:59"},
                          Case{todayAt(0, 0, 0), "00:00:00"}})
        EXPECT_EQ(EventLogRows::timeText(c.date), c.text);
}

TEST(EventLogRows, LinesKeepTheMonitorsOrderAndTextUnchanged) {
    // The monitor puts each new event first: the alarm logged after the warning is on top.
    const std::vector<NetEvent> events = {
        loggedEvent("B", NetEvent::Level::alarm, "Switch offline", todayAt(10, 0, 2)),
        loggedEvent("A", NetEvent::Level::warning, "  Text mit  Leerzeichen ", todayAt(10, 0, 1)),
    };
    const auto rows = EventLogRows::rows(events);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (EventLogRow{"B", "exclamationmark.octagon.fill", EventLogTint::red, "10:00:02", "Switch offline"}));
    EXPECT_EQ(rows[1], (EventLogRow{"A", "exclamationmark.triangle.fill", EventLogTint::orange, "10:00:01",
                                    "  Text mit  Leerzeichen "}));
    EXPECT_TRUE(EventLogRows::rows({}).empty());
}

}  // namespace
}  // namespace qv
