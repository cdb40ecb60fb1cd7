#pragma once
// One entry of the network event log: a dated German message with a level and the area that
// wrote it. One JSON object per line in "Netzwerk-Protokoll.jsonl":
//   {"id":"1F0C…","date":787654321.5,"level":"info","text":"Überwachung gestoppt","source":"Netzwerk"}
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct NetEvent {
    enum class Level { info, warning, alarm };

    std::string id;  // UUID text, upper case
    Clock::WallTime date;
    Level level = Level::info;
    std::string text;
    std::string source;
    std::optional<bool> cleared;  // true, or absent

    bool operator==(const NetEvent&) const = default;

    static std::string_view rawValue(Level level);      // "info", "warning", "alarm"
    static std::string_view recorderText(Level level);  // "Info", "Warnung", "Alarm"

    // Keys "id", "date", "level", "text", "source" and, when present, "cleared", in this order.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    // Needs the first five keys with the right types and a known level; else none.
    static std::optional<NetEvent> fromJSON(const nlohmann::json& json,
                                            JSONDateForm dates = JSONDateForm::referenceSeconds);
};

}  // namespace qv
