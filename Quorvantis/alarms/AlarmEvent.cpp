#include "Quorvantis/alarms/AlarmEvent.h"

#include <array>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/UUIDText.h"

namespace qv {
inline namespace alarms {

namespace {

constexpr std::array<AlarmEvent::Kind, 4> allKinds = {AlarmEvent::Kind::raised, AlarmEvent::Kind::cleared,
                                                      AlarmEvent::Kind::commLost, AlarmEvent::Kind::commRestored};

}  // namespace

std::string_view AlarmEvent::rawValue(Kind kind) {
    switch (kind) {
    case Kind::raised: return "raised";
    case Kind::cleared: return "cleared";
    case Kind::commLost: return "commLost";
    case Kind::commRestored: return "commRestored";
    }
    return "raised";
}

std::optional<AlarmEvent::Kind> AlarmEvent::kindFromRawValue(std::string_view text) {
    for (auto kind : allKinds)
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

std::string_view AlarmEvent::exportText(Kind kind) {
    switch (kind) {
    case Kind::raised: return "Kommt";
    case Kind::cleared: return "Geht";
    case Kind::commLost: return "Kommunikation weg";
    case Kind::commRestored: return "Kommunikation da";
    }
    return "Kommt";
}

nlohmann::ordered_json AlarmEvent::toJSON(AlarmJSONForm form) const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["date"] = AlarmJSON::seconds(date, form);
    if (ruleID) json["ruleID"] = *ruleID;
    json["kind"] = std::string(rawValue(kind));
    json["severity"] = std::string(qv::rawValue(severity));
    json["text"] = text;
    json["acknowledged"] = acknowledged;
    return json;
}

std::optional<AlarmEvent> AlarmEvent::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    if (!json.is_object()) return std::nullopt;
    const auto get = [&](const char* key) -> const nlohmann::json* {
        const auto it = json.find(key);
        return it == json.end() ? nullptr : &*it;
    };
    const auto* id = get("id");
    const auto* date = get("date");
    const auto* kind = get("kind");
    const auto* severity = get("severity");
    const auto* text = get("text");
    const auto* acknowledged = get("acknowledged");
    if (!id || !id->is_string() || !date || !kind || !kind->is_string() || !severity || !severity->is_string() ||
        !text || !text->is_string() || !acknowledged || !acknowledged->is_boolean())
        return std::nullopt;
    AlarmEvent event;
    const auto canonicalID = UUIDText::canonical(id->get_ref<const std::string&>());
    const auto when = AlarmJSON::date(*date, form);
    const auto k = kindFromRawValue(kind->get_ref<const std::string&>());
    const auto s = alarmSeverityFromRawValue(severity->get_ref<const std::string&>());
    if (!canonicalID || !when || !k || !s) return std::nullopt;
    if (const auto* rule = get("ruleID"); rule && !rule->is_null()) {
        if (!rule->is_string()) return std::nullopt;
        const auto canonicalRule = UUIDText::canonical(rule->get_ref<const std::string&>());
        if (!canonicalRule) return std::nullopt;
        event.ruleID = *canonicalRule;
    }
    event.id = *canonicalID;
    event.date = *when;
    event.kind = *k;
    event.severity = *s;
    event.text = text->get<std::string>();
    event.acknowledged = acknowledged->get<bool>();
    return event;
}

nlohmann::ordered_json AlarmRuleState::toJSON(AlarmJSONForm form) const {
    nlohmann::ordered_json json;
    json["active"] = active;
    if (pendingSince) json["pendingSince"] = AlarmJSON::seconds(*pendingSince, form);
    if (since) json["since"] = AlarmJSON::seconds(*since, form);
    return json;
}

std::optional<AlarmRuleState> AlarmRuleState::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    if (!json.is_object()) return std::nullopt;
    const auto active = json.find("active");
    if (active == json.end() || !active->is_boolean()) return std::nullopt;
    AlarmRuleState state;
    state.active = active->get<bool>();
    for (const auto& [key, target] : {std::pair{"pendingSince", &state.pendingSince}, std::pair{"since", &state.since}}) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null()) continue;
        const auto date = AlarmJSON::date(*it, form);
        if (!date) return std::nullopt;
        *target = *date;
    }
    return state;
}

}  // namespace alarms
}  // namespace qv
