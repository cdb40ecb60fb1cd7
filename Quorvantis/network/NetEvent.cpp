#include "Quorvantis/network/NetEvent.h"

#include "Quorvantis/base/JSONUUID.h"
#include "platform/JSONFields.h"

namespace qv {
namespace {

JSONFields<NetEvent> eventFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    return {
        {"id", &NetEvent::id, JSONUUID{}, R},
        {"date", &NetEvent::date, date, R},
        {"level", &NetEvent::level,
         JSONEnum<NetEvent::Level>{{NetEvent::Level::info, "info"},
                                   {NetEvent::Level::warning, "warning"},
                                   {NetEvent::Level::alarm, "alarm"}},
         R},
        {"text", &NetEvent::text, R},
        {"source", &NetEvent::source, R},
        {"cleared", &NetEvent::cleared, JSONFieldRule::strict},
    };
}

}  // namespace

std::string_view NetEvent::rawValue(Level level) {
    switch (level) {
        case Level::info: return "info";
        case Level::warning: return "warning";
        case Level::alarm: return "alarm";
    }
    return {};
}

std::string_view NetEvent::recorderText(Level level) {
    switch (level) {
        case Level::info: return "Info";
        case Level::warning: return "Warnung";
        case Level::alarm: return "Alarm";
    }
    return {};
}

nlohmann::ordered_json NetEvent::toJSON(JSONDateForm dates) const {
    return fieldsForDates<eventFields>(dates).write(*this);
}

std::optional<NetEvent> NetEvent::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<eventFields>(dates).read(json);
}

}  // namespace qv
