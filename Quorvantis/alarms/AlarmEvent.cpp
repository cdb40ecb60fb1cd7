#include "Quorvantis/alarms/AlarmEvent.h"

#include <array>

#include "Quorvantis/alarms/AlarmFields.h"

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

namespace {

using E = AlarmEvent;
using alarmfields::required;
using alarmfields::strict;

JSONFields<AlarmEvent> eventFields(JSONDate date) {
    return {
        {"id", &E::id, JSONUUID{}, required},
        {"date", &E::date, date, required},
        {"ruleID", &E::ruleID, JSONUUID{}, strict},
        {"kind", &E::kind, JSONEnum<E::Kind>(allKinds, E::rawValue), required},
        {"severity", &E::severity, alarmfields::severityCodec(), required},
        {"text", &E::text, required},
        {"acknowledged", &E::acknowledged, required},
    };
}

JSONFields<AlarmRuleState> stateFields(JSONDate date) {
    return {
        {"active", &AlarmRuleState::active, required},
        {"pendingSince", &AlarmRuleState::pendingSince, date, strict},
        {"since", &AlarmRuleState::since, date, strict},
    };
}

}  // namespace

nlohmann::ordered_json AlarmEvent::toJSON(AlarmJSONForm form) const {
    return fieldsForDates<eventFields>(alarmfields::dateForm(form)).write(*this);
}

std::optional<AlarmEvent> AlarmEvent::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    return fieldsForDates<eventFields>(alarmfields::dateForm(form)).read(json);
}

nlohmann::ordered_json AlarmRuleState::toJSON(AlarmJSONForm form) const {
    return fieldsForDates<stateFields>(alarmfields::dateForm(form)).write(*this);
}

std::optional<AlarmRuleState> AlarmRuleState::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    return fieldsForDates<stateFields>(alarmfields::dateForm(form)).read(json);
}

}  // namespace alarms
}  // namespace qv
