#include "Quorvantis/api/WebAPIMeterJSON.h"

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/JanitzaRegisterMap.h"

#include <cmath>

namespace qv::WebAPIMeterJSON {

nlohmann::ordered_json number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return nullptr;
    return *value;
}

nlohmann::ordered_json at(const std::unordered_map<int, double>& values, int address) {
    const auto it = values.find(address);
    return it == values.end() ? nlohmann::ordered_json(nullptr) : number(it->second);
}

nlohmann::ordered_json activeAlarms(const DeviceMonitor& monitor) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const auto& engine = monitor.alarms();
    for (const auto& rule : engine.config().rules) {
        const auto state = engine.states().find(rule.id);
        if (!rule.enabled || state == engine.states().end() || !state->second.active) continue;
        const auto& map = JanitzaRegisterMap::byAddress();
        const auto value = map.find(rule.address);
        const std::string text =
            value == map.end()
                ? "Register " + std::to_string(rule.address)
                : value->second.name() + (rule.condition == AlarmCondition::above ? " > " : " < ") +
                      ValueFormatter::string(rule.threshold, value->second.unit);
        list.push_back({{"text", text}, {"severity", rule.severity == AlarmSeverity::alarm ? "alarm" : "warning"}});
    }
    return list;
}

nlohmann::ordered_json alarmEventEntry(const AlarmEvent& event) {
    const bool raise = event.isRaise();
    return {{"time", WebAPI::unixTime(event.date)},
            {"text", raise ? event.text : "Behoben: " + event.text},
            {"level", !raise ? "info" : event.severity == AlarmSeverity::alarm ? "alarm" : "warning"},
            {"cleared", !raise}};
}

}  // namespace qv::WebAPIMeterJSON
