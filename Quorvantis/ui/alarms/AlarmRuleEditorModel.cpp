#include "Quorvantis/ui/alarms/AlarmRuleEditorModel.h"

#include <cmath>

#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/MeasureGroup.h"

namespace qv {

namespace {

constexpr std::string_view rotatingField = "Drehfeld";
constexpr std::array<double, 3> offeredScales = {1, 1000, 1000000};

bool isOfferedScale(double scale) {
    for (const double offered : offeredScales)
        if (scale == offered) return true;
    return false;
}

}  // namespace

AlarmRuleEditorModel::AlarmRuleEditorModel(AlarmRule r, bool isNewRule) : rule(std::move(r)), isNew(isNewRule) {
    // A scale the editor cannot show (another number, or a prefix on a value that takes none) is
    // shown as the base unit; dividing by it would show numbers in a unit the label does not name,
    // and saving them back would change the stored threshold.
    rule.displayScale = shownScale(rule);
    thresholdInput = rule.threshold / rule.displayScale;
    hysteresisInput = rule.hysteresis / rule.displayScale;
}

MeasureUnit AlarmRuleEditorModel::unit() const {
    const auto& table = JanitzaRegisterMap::byAddress();
    const auto it = table.find(rule.address);
    return it == table.end() ? MeasureUnit::none : it->second.unit;
}

std::string AlarmRuleEditorModel::unitLabel() const {
    const MeasureUnit u = unit();
    if (!isScalable(u)) return std::string(symbol(u));
    return std::string(prefix(rule.displayScale)) + std::string(symbol(u));
}

AlarmRule AlarmRuleEditorModel::finished() const {
    AlarmRule out = rule;
    if (!scalable() || !isOfferedScale(out.displayScale)) out.displayScale = 1;
    out.threshold = thresholdInput * out.displayScale;
    out.hysteresis = std::abs(hysteresisInput * out.displayScale);
    return out;
}

bool AlarmRuleEditorModel::isScalable(MeasureUnit unit) { return isPowerOrEnergy(unit); }

std::string_view AlarmRuleEditorModel::prefix(double scale) {
    if (scale == 1000) return "k";
    if (scale == 1000000) return "M";
    return "";
}

std::vector<AlarmRuleEditorModel::ScaleOption> AlarmRuleEditorModel::scaleOptions(MeasureUnit unit) {
    std::vector<ScaleOption> options;
    if (!isScalable(unit)) return options;
    for (const double scale : offeredScales)
        options.push_back({scale, std::string(prefix(scale)) + std::string(symbol(unit))});
    return options;
}

double AlarmRuleEditorModel::shownScale(const AlarmRule& rule) {
    const auto& table = JanitzaRegisterMap::byAddress();
    const auto it = table.find(rule.address);
    const MeasureUnit u = it == table.end() ? MeasureUnit::none : it->second.unit;
    return isScalable(u) && isOfferedScale(rule.displayScale) ? rule.displayScale : 1;
}

const std::vector<AlarmRuleEditorModel::MeasurementSection>& AlarmRuleEditorModel::measurementSections() {
    static const std::vector<MeasurementSection> sections = [] {
        std::vector<MeasurementSection> out;
        for (const MeasureGroup group : allMeasureGroups) {
            MeasurementSection section{std::string(title(group)), {}};
            for (auto& value : JanitzaRegisterMap::measurements(group))
                if (value.channel != rotatingField) section.values.push_back(std::move(value));
            out.push_back(std::move(section));
        }
        return out;
    }();
    return sections;
}

bool AlarmRuleEditorModel::offers(int address) {
    for (const auto& section : measurementSections())
        for (const auto& value : section.values)
            if (value.address == address) return true;
    return false;
}

}  // namespace qv
