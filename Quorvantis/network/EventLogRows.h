#pragma once
// What the network event log page shows: the counter ("12 Ereignisse") and one line per event in
// the monitor's order (newest first), each with its level symbol, tint, time of day and text.
//
//   header->setText(q(EventLogRows::countText(net.events().size())));
//   for (const auto& row : EventLogRows::rows(net.events())) addLine(row);
#include <cstddef>
#include <string>
#include <vector>

#include "Quorvantis/network/NetEvent.h"
#include "platform/Clock.h"

namespace qv {

enum class EventLogTint { secondary, orange, red };

struct EventLogRow {
    std::string id;
    std::string symbol;
    EventLogTint tint = EventLogTint::secondary;
    std::string time;  // "HH:MM:SS", local time
    std::string text;
    bool operator==(const EventLogRow&) const = default;
};

namespace EventLogRows {

std::string countText(std::size_t count);  // "0 Ereignisse", also for one
std::string symbol(NetEvent::Level level);
EventLogTint tint(NetEvent::Level level);
// The time of day in the local time zone with seconds, two digits each (the German time style).
std::string timeText(Clock::WallTime date);
std::vector<EventLogRow> rows(const std::vector<NetEvent>& events);

}  // namespace EventLogRows

}  // namespace qv
