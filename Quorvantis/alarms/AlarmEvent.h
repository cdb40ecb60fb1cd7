#pragma once
// One entry of a meter's alarm log, and the evaluation state of one rule.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Quorvantis/base/AlarmJSON.h"
#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/base/UUIDText.h"
#include "platform/Clock.h"

namespace qv {
inline namespace alarms {

struct AlarmEvent {
    enum class Kind { raised, cleared, commLost, commRestored };

    std::string id = UUIDText::random();  // canonical upper-case UUID text; the handle of acknowledgement
    Clock::WallTime date{};
    std::optional<std::string> ruleID;  // none for the communication events
    Kind kind = Kind::raised;
    AlarmSeverity severity = AlarmSeverity::alarm;
    std::string text;
    bool acknowledged = false;

    bool operator==(const AlarmEvent&) const = default;

    // Raised and communication lost raise; cleared and communication restored do not.
    bool isRaise() const { return kind == Kind::raised || kind == Kind::commLost; }

    // The stored text of a kind is its case name ("raised", ...).
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view text);
    // The kind as the log export names it: "Kommt", "Geht", "Kommunikation weg", "Kommunikation da".
    static std::string_view exportText(Kind kind);

    // "id", "date", "ruleID" (only with a rule), "kind", "severity", "text", "acknowledged".
    nlohmann::ordered_json toJSON(AlarmJSONForm form = AlarmJSONForm::stored) const;
    // Every key but "ruleID" is required.
    static std::optional<AlarmEvent> fromJSON(const nlohmann::json& json, AlarmJSONForm form = AlarmJSONForm::stored);
};

// The evaluation state of one enabled rule.
struct AlarmRuleState {
    bool active = false;                         // the rule's alarm is on
    std::optional<Clock::WallTime> pendingSince;  // a change is called for since then, delay not yet over
    std::optional<Clock::WallTime> since;         // the last change of `active`

    bool operator==(const AlarmRuleState&) const = default;

    // "active", and "pendingSince" and "since" only when set.
    nlohmann::ordered_json toJSON(AlarmJSONForm form = AlarmJSONForm::stored) const;
    static std::optional<AlarmRuleState> fromJSON(const nlohmann::json& json,
                                                  AlarmJSONForm form = AlarmJSONForm::stored);
};

}  // namespace alarms
}  // namespace qv
