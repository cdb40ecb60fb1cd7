#pragma once
// The alarm settings of one meter: its rules and the communication-loss alarm.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"

namespace qv {
inline namespace alarms {

struct AlarmConfig {
    std::vector<AlarmRule> rules;  // in the user's order
    bool commLossEnabled = true;   // also decides whether a restored communication is announced
    double commLossDelay = 10;     // seconds without a good sample before the alarm
    bool builtinPower = true;      // the built-in power alarms of this meter are raised as alarms

    // Stored rules that could not be read, as their JSON text. They are kept aside unchanged and
    // written back after the readable rules, so that saving never erases what could not be read.
    std::vector<std::string> unreadableRules;

    // "rules", "commLossEnabled", "commLossDelay", "builtinPower".
    nlohmann::ordered_json toJSON() const;
    // Member by member: a missing or malformed member takes its default, a bad rule is repaired or
    // set aside (see AlarmRule::repairedFromJSON); each such step is described in `repairs`.
    // None only when the value is no JSON object.
    static std::optional<AlarmConfig> fromJSON(const nlohmann::json& json, AlarmJSONForm form,
                                               std::vector<std::string>& repairs);
    static std::optional<AlarmConfig> fromJSON(const nlohmann::json& json, AlarmJSONForm form = AlarmJSONForm::stored);

    // The delay in seconds as the engine uses it: not finite or negative is read as the default
    // (NaN) or 0, and it is capped at ten years, so that it always fits a whole number of seconds.
    double effectiveCommLossDelay() const;
};

}  // namespace alarms
}  // namespace qv
