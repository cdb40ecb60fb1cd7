#pragma once
// What the alarms page of a meter shows, decided without widgets: the texts of its header rows,
// the rows of the rule table and their order, the defaults of a new rule and the proposed name
// of the log export.
#include <array>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "core/meters/MeterValues.h"

namespace qv {

class AlarmsPageModel {
public:
    AlarmsPageModel() = delete;

    // The delays of the communication-loss alarm offered, in seconds.
    static constexpr std::array<double, 5> commLossDelayOptions = {5, 10, 30, 60, 300};

    // The caption beside "Strom-Alarme ab Werk", by the global power-alarm switch.
    static std::string builtinPowerCaption(bool globallyOn);
    // "3 unquittiert".
    static std::string unacknowledgedBadge(int count);
    // The meter's name followed directly by " Alarmprotokoll.csv"; a "/" in the name becomes "-".
    static std::string exportFileName(const std::string& deviceName);
    // A new rule: fresh id, enabled, total active power above 0, no hysteresis, 5 s, alarm,
    // announced with sound, no note, no prefix.
    static AlarmRule newRule();

    // MARK: Rule table

    enum class Column { summary, severity, delay };  // the columns that sort
    struct SortKey {
        Column column;
        bool ascending = true;
        bool operator==(const SortKey&) const = default;
    };
    using SortOrder = std::vector<SortKey>;  // first key decides first; empty: stored order

    // 0 for alarm, 1 for warning: ascending order puts alarms first.
    static int sortSeverity(const AlarmRule& rule);
    // The rules in table order (a stable sort, so equal rules keep their stored order).
    static std::vector<AlarmRule> sorted(const std::vector<AlarmRule>& rules, const SortOrder& order);
    // The order after a click on a column heading: the column comes first, ascending; a second
    // click on the first column turns its direction.
    static SortOrder clicked(SortOrder order, Column column);

    struct Severity {
        std::string text;    // "Alarm", "Warnung"
        std::string symbol;  // "exclamationmark.octagon.fill", "exclamationmark.triangle.fill"
        AlarmTint tint;
        bool operator==(const Severity&) const = default;
    };
    static Severity severity(AlarmSeverity severity);

    // The meter's current value at the rule's register with the rule's unit: "231,4 V", "— V".
    static std::string currentText(const AlarmRule& rule, const MeterValues& values);
    // The rule's delay and " s" ("5 s", "2,5 s").
    static std::string delayText(double seconds);
};

}  // namespace qv
