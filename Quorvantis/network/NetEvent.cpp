#include "Quorvantis/network/NetEvent.h"

#include "Quorvantis/alarms/UUIDText.h"
#include "platform/JSONFields.h"

namespace qv {
namespace {

struct EventIDCodec {
    using Value = std::string;
    template <class Json>
    void encode(const std::string& id, Json& out) const {
        out = id;
    }
    template <class Json>
    bool decode(const Json& json, std::string& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        auto id = UUIDText::canonical(json.template get_ref<const std::string&>());
        if (id) out = *id;
        return id.has_value();
    }
};

JSONFields<NetEvent> eventFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    return {
        {"id", &NetEvent::id, EventIDCodec{}, R},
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
