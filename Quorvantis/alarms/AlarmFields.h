#pragma once
// Internal to the alarm records: the pieces their field tables share. A table is built for a date
// form (see fieldsForDates); the stored form counts dates from 2001, the remote form from 1970 and
// also takes numbers as the texts "inf", "-inf" and "nan". Include only from source files.
#include "Quorvantis/base/AlarmJSON.h"
#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/base/JSONUUID.h"
#include "platform/JSONFields.h"

namespace qv {
inline namespace alarms {
namespace alarmfields {

inline constexpr auto required = JSONFieldRule::required;
inline constexpr auto strict = JSONFieldRule::strict;

inline JSONDateForm dateForm(AlarmJSONForm form) {
    return form == AlarmJSONForm::stored ? JSONDateForm::referenceSeconds : JSONDateForm::unixSeconds;
}

inline AlarmJSONForm formOf(JSONDate date) {
    return date.form == JSONDateForm::unixSeconds ? AlarmJSONForm::remote : AlarmJSONForm::stored;
}

// A double, written as a number (the remote coder turns non-finite ones into texts).
struct Number {
    using Value = double;
    AlarmJSONForm form = AlarmJSONForm::stored;

    template <class Json>
    void encode(double value, Json& out) const {
        out = value;
    }

    template <class Json>
    bool decode(const Json& json, double& out, JSONReadReport&) const {
        const auto value = AlarmJSON::number(nlohmann::json(json), form);
        if (value) out = *value;
        return value.has_value();
    }
};

inline JSONEnum<AlarmCondition> conditionCodec() {
    return {allAlarmConditions, [](AlarmCondition c) { return rawValue(c); }};
}

inline JSONEnum<AlarmSeverity> severityCodec() {
    return {allAlarmSeverities, [](AlarmSeverity s) { return rawValue(s); }};
}

}  // namespace alarmfields
}  // namespace alarms
}  // namespace qv
