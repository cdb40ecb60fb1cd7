#include "Quorvantis/alarms/AlarmRule.h"

#include <fmt/format.h>

#include "Quorvantis/alarms/AlarmFields.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/JanitzaRegisterMap.h"

namespace qv {
inline namespace alarms {

std::string_view rawValue(AlarmCondition condition) {
    return condition == AlarmCondition::above ? "größer als" : "kleiner als";
}
std::string_view rawValue(AlarmSeverity severity) { return severity == AlarmSeverity::warning ? "Warnung" : "Alarm"; }
std::string_view caseName(AlarmCondition condition) { return condition == AlarmCondition::above ? "above" : "below"; }
std::string_view caseName(AlarmSeverity severity) { return severity == AlarmSeverity::warning ? "warning" : "alarm"; }

std::optional<AlarmCondition> alarmConditionFromRawValue(std::string_view text) {
    for (auto c : allAlarmConditions)
        if (rawValue(c) == text) return c;
    return std::nullopt;
}

std::optional<AlarmSeverity> alarmSeverityFromRawValue(std::string_view text) {
    for (auto s : allAlarmSeverities)
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

std::string AlarmRule::newID() { return UUIDText::random(); }

std::optional<MeasuredValue> AlarmRule::measurement() const {
    const auto& map = JanitzaRegisterMap::byAddress();
    const auto it = map.find(address);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::string AlarmRule::summary() const {
    const auto value = measurement();
    if (!value) return "Register " + std::to_string(address);
    return value->name() + (condition == AlarmCondition::above ? " > " : " < ") +
           ValueFormatter::string(threshold, value->unit, "");
}

namespace {

using R = AlarmRule;
using alarmfields::required;

JSONFields<AlarmRule> ruleFields(JSONDate date) {
    const alarmfields::Number number{alarmfields::formOf(date)};
    return {
        {"id", &R::id, JSONUUID{}, required},
        {"enabled", &R::enabled, required},
        {"address", &R::address, required},
        {"condition", &R::condition, alarmfields::conditionCodec(), required},
        {"threshold", &R::threshold, number, required},
        {"hysteresis", &R::hysteresis, number, required},
        {"delay", &R::delay, number, required},
        {"severity", &R::severity, alarmfields::severityCodec(), required},
        {"notify", &R::notify, required},
        {"sound", &R::sound, required},
        {"note", &R::note, required},
        {"displayScale", &R::displayScale, number, required},
    };
}

const JSONFields<AlarmRule>& fields(AlarmJSONForm form) { return fieldsForDates<ruleFields>(alarmfields::dateForm(form)); }

}  // namespace

nlohmann::ordered_json AlarmRule::toJSON() const { return fields(AlarmJSONForm::stored).write(*this); }

std::optional<AlarmRule> AlarmRule::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    return fields(form).read(json);
}

namespace {

// Readers of one member; none when the key is missing or holds the wrong type.
const nlohmann::json* member(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

std::optional<std::string> readID(const nlohmann::json& json, const char* key) {
    const auto* v = member(json, key);
    if (!v || !v->is_string()) return std::nullopt;
    return UUIDText::canonical(v->get_ref<const std::string&>());
}

std::optional<bool> readBool(const nlohmann::json& json, const char* key) {
    const auto* v = member(json, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> readString(const nlohmann::json& json, const char* key) {
    const auto* v = member(json, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<double> readNumber(const nlohmann::json& json, const char* key, AlarmJSONForm form) {
    const auto* v = member(json, key);
    return v ? AlarmJSON::number(*v, form) : std::nullopt;
}

std::optional<int> readInteger(const nlohmann::json& json, const char* key) {
    const auto* v = member(json, key);
    return v ? AlarmJSON::integer(*v) : std::nullopt;
}

std::optional<AlarmCondition> readCondition(const nlohmann::json& json) {
    const auto text = readString(json, "condition");
    return text ? alarmConditionFromRawValue(*text) : std::nullopt;
}

std::optional<AlarmSeverity> readSeverity(const nlohmann::json& json) {
    const auto text = readString(json, "severity");
    return text ? alarmSeverityFromRawValue(*text) : std::nullopt;
}

}  // namespace

std::optional<AlarmRule> AlarmRule::repairedFromJSON(const nlohmann::json& json, AlarmJSONForm form,
                                                     std::vector<std::string>& repairs) {
    if (!json.is_object()) {
        repairs.push_back("Alarmregel verworfen: kein JSON-Objekt");
        return std::nullopt;
    }
    auto id = readID(json, "id");
    const auto address = readInteger(json, "address");
    const auto condition = readCondition(json);
    const auto threshold = readNumber(json, "threshold", form);
    // Without these the rule would watch something else than the user set up: drop it.
    for (const auto& [ok, key] : {std::pair{id.has_value(), "id"}, std::pair{address.has_value(), "address"},
                                  std::pair{condition.has_value(), "condition"},
                                  std::pair{threshold.has_value(), "threshold"}}) {
        if (!ok) {
            repairs.push_back(fmt::format("Alarmregel verworfen: „{}“ fehlt oder ist ungültig", key));
            return std::nullopt;
        }
    }
    AlarmRule rule;
    rule.id = std::move(*id);
    rule.address = *address;
    rule.condition = *condition;
    rule.threshold = *threshold;

    auto repaired = [&](const char* key) {
        repairs.push_back(fmt::format("Alarmregel {}: „{}“ fehlt oder ist ungültig – Standardwert verwendet", rule.id, key));
    };
    if (const auto v = readBool(json, "enabled")) rule.enabled = *v; else repaired("enabled");
    if (const auto v = readNumber(json, "hysteresis", form)) rule.hysteresis = *v; else repaired("hysteresis");
    if (const auto v = readNumber(json, "delay", form)) rule.delay = *v; else repaired("delay");
    if (const auto v = readSeverity(json)) rule.severity = *v; else repaired("severity");
    if (const auto v = readBool(json, "notify")) rule.notify = *v; else repaired("notify");
    if (const auto v = readBool(json, "sound")) rule.sound = *v; else repaired("sound");
    if (auto v = readString(json, "note")) rule.note = std::move(*v); else repaired("note");
    if (const auto v = readNumber(json, "displayScale", form)) rule.displayScale = *v; else repaired("displayScale");
    return rule;
}

}  // namespace alarms
}  // namespace qv
