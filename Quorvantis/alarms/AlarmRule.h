#pragma once
// One alarm rule of a meter: it watches one measured value, named by its register address, against
// a threshold. Threshold and hysteresis are in the base unit of the value (V, A, W, Hz, % …);
// displayScale only tells the rule editor which prefix to show.
//
// The alarm types live in the inline namespace qv::alarms: code names them qv::AlarmRule etc.
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/base/AlarmJSON.h"
#include "core/meters/MeasuredValue.h"

namespace qv {
inline namespace alarms {

enum class AlarmCondition { above, below };
enum class AlarmSeverity { warning, alarm };

inline constexpr std::array<AlarmCondition, 2> allAlarmConditions = {AlarmCondition::above, AlarmCondition::below};
inline constexpr std::array<AlarmSeverity, 2> allAlarmSeverities = {AlarmSeverity::warning, AlarmSeverity::alarm};

// Display texts, also the stored form: "größer als", "kleiner als"; "Warnung", "Alarm".
std::string_view rawValue(AlarmCondition condition);
std::string_view rawValue(AlarmSeverity severity);
// Case names: "above", "below"; "warning", "alarm".
std::string_view caseName(AlarmCondition condition);
std::string_view caseName(AlarmSeverity severity);
// The case whose display text is exactly `text`.
std::optional<AlarmCondition> alarmConditionFromRawValue(std::string_view text);
std::optional<AlarmSeverity> alarmSeverityFromRawValue(std::string_view text);

struct AlarmRule {
    std::string id = newID();  // canonical upper-case UUID text
    bool enabled = true;
    int address = 19026;  // total active power
    AlarmCondition condition = AlarmCondition::above;
    double threshold = 0;
    double hysteresis = 0;  // distance back from the threshold before the alarm clears
    double delay = 5;       // seconds a raising or clearing condition must last
    AlarmSeverity severity = AlarmSeverity::alarm;
    bool notify = true;
    bool sound = true;
    std::string note;
    double displayScale = 1;  // 1, 1000 (k) or 1e6 (M): only how the editor shows the numbers

    bool operator==(const AlarmRule&) const = default;

    // A new random UUID.
    static std::string newID();

    // The watched value of the meter vocabulary; none for an address outside it.
    std::optional<MeasuredValue> measurement() const;
    // "Spannung L-N L1 > 253,0 V", or "Register 4711" for an address outside the vocabulary.
    std::string summary() const;

    // All twelve keys, in field order.
    nlohmann::ordered_json toJSON() const;
    // Every key present with the right type, else none.
    static std::optional<AlarmRule> fromJSON(const nlohmann::json& json, AlarmJSONForm form = AlarmJSONForm::stored);
    // Tolerant reading of a stored rule: a rule whose id, address, condition or threshold cannot be
    // read is dropped (none); any other missing or malformed member takes the default of a new rule.
    // Each repair is described in `repairs` (German, one line each).
    static std::optional<AlarmRule> repairedFromJSON(const nlohmann::json& json, AlarmJSONForm form,
                                                     std::vector<std::string>& repairs);
};

}  // namespace alarms
}  // namespace qv
