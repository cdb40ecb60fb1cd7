#pragma once
// The working state of the alarm rule editor, without widgets: the rule being edited, the two
// number inputs in display units and what follows from the chosen measured value (unit, whether
// it takes a k or M prefix, the unit text). The typed numbers reach the rule only in finished().
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "core/meters/MeasureUnit.h"
#include "core/meters/MeasuredValue.h"

namespace qv {

class AlarmRuleEditorModel {
public:
    // The delays offered, in seconds.
    static constexpr std::array<double, 10> delayOptions = {0, 1, 2, 5, 10, 30, 60, 120, 300, 600};

    struct ScaleOption {
        double scale;
        std::string label;  // "W", "kW", "MW"
        bool operator==(const ScaleOption&) const = default;
    };
    struct MeasurementSection {
        std::string title;                 // the value group's title
        std::vector<MeasuredValue> values;  // may be empty
    };

    // Opens `rule`: the inputs are its threshold and hysteresis in the unit it is shown in.
    AlarmRuleEditorModel(AlarmRule rule, bool isNew);

    AlarmRule rule;  // working copy; every control but the two number inputs writes into it
    bool isNew = false;
    double thresholdInput = 0;
    double hysteresisInput = 0;

    // The unit of the value at rule.address; none outside the register table.
    MeasureUnit unit() const;
    bool scalable() const { return isScalable(unit()); }
    // The unit text of the inputs: prefix and symbol for power and energy, else the symbol.
    std::string unitLabel() const;
    // "Hinzufügen" for a new rule, "Sichern" for an existing one.
    std::string_view confirmTitle() const { return isNew ? "Hinzufügen" : "Sichern"; }

    // The rule as it is saved: threshold and hysteresis (without sign) in the base unit, the scale
    // 1 for values that take no prefix.
    AlarmRule finished() const;

    static bool isScalable(MeasureUnit unit);
    // "" for 1 and any other scale, "k" for 1000, "M" for 1 000 000.
    static std::string_view prefix(double scale);
    // The three prefix choices of a scalable unit: symbol, k + symbol, M + symbol.
    static std::vector<ScaleOption> scaleOptions(MeasureUnit unit);
    // The scale the numbers are shown in: the rule's when the unit takes that prefix, else 1.
    static double shownScale(const AlarmRule& rule);

    // The measured-value choice: one section per value group in display order; rotating-field
    // values are left out.
    static const std::vector<MeasurementSection>& measurementSections();
    // Whether the choice offers the address (so that it can show it as chosen).
    static bool offers(int address);
};

}  // namespace qv
