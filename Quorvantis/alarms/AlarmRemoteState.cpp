#include "Quorvantis/alarms/AlarmRemoteState.h"

#include <nlohmann/json.hpp>

namespace qv {
inline namespace alarms {

nlohmann::ordered_json AlarmRemoteState::toJSON() const {
    nlohmann::ordered_json json;
    json["config"] = config.toJSON();
    auto stateObject = nlohmann::ordered_json::object();
    for (const auto& [id, state] : states) stateObject[id] = state.toJSON(AlarmJSONForm::remote);
    json["states"] = std::move(stateObject);
    auto list = nlohmann::ordered_json::array();
    for (const auto& event : events) list.push_back(event.toJSON(AlarmJSONForm::remote));
    json["events"] = std::move(list);
    json["commLost"] = commLost;
    return json;
}

std::optional<AlarmRemoteState> AlarmRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto config = json.find("config");
    const auto states = json.find("states");
    const auto events = json.find("events");
    const auto commLost = json.find("commLost");
    if (config == json.end() || states == json.end() || !states->is_object() || events == json.end() ||
        !events->is_array() || commLost == json.end() || !commLost->is_boolean())
        return std::nullopt;
    AlarmRemoteState result;
    auto decodedConfig = AlarmConfig::fromJSON(*config, AlarmJSONForm::remote);
    if (!decodedConfig) return std::nullopt;
    result.config = std::move(*decodedConfig);
    for (const auto& [key, value] : states->items()) {
        auto state = AlarmRuleState::fromJSON(value, AlarmJSONForm::remote);
        if (!state) return std::nullopt;
        result.states.emplace(key, *state);
    }
    for (const auto& item : *events) {
        auto event = AlarmEvent::fromJSON(item, AlarmJSONForm::remote);
        if (!event) return std::nullopt;
        result.events.push_back(std::move(*event));
    }
    result.commLost = commLost->get<bool>();
    return result;
}

}  // namespace alarms
}  // namespace qv
