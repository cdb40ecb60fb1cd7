#include "Quorvantis/network/EventLogRows.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

namespace qv::EventLogRows {

std::string countText(std::size_t count) { return std::to_string(count) + " Ereignisse"; }

std::string symbol(NetEvent::Level level) {
    switch (level) {
        case NetEvent::Level::info: return "info.circle";
        case NetEvent::Level::warning: return "exclamationmark.triangle.fill";
        case NetEvent::Level::alarm: return "exclamationmark.octagon.fill";
    }
    return "info.circle";
}

EventLogTint tint(NetEvent::Level level) {
    switch (level) {
        case NetEvent::Level::info: return EventLogTint::secondary;
        case NetEvent::Level::warning: return EventLogTint::orange;
        case NetEvent::Level::alarm: return EventLogTint::red;
    }
    return EventLogTint::secondary;
}

std::string timeText(Clock::WallTime date) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

std::vector<EventLogRow> rows(const std::vector<NetEvent>& events) {
    std::vector<EventLogRow> out;
    out.reserve(events.size());
    for (const auto& event : events)
        out.push_back({event.id, symbol(event.level), tint(event.level), timeText(event.date), event.text});
    return out;
}

}  // namespace qv::EventLogRows
