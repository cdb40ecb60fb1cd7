#include "Quorvantis/ui/meters/OverviewRules.h"

#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/UndeliveredValues.h"

namespace qv::overview {

const std::vector<MeasureGroup>& cardGroups() {
    using G = MeasureGroup;
    static const std::vector<MeasureGroup> groups = {G::voltageLN,     G::voltageLL,     G::current, G::activePower,
                                                     G::reactivePower, G::apparentPower, G::powerFactor, G::thdU,
                                                     G::thdI,          G::symmetryU,     G::neutral};
    return groups;
}

const std::vector<MeasureGroup>& energyGroups() {
    using G = MeasureGroup;
    static const std::vector<MeasureGroup> groups = {G::energyActiveImport, G::energyActiveExport, G::energyReactiveInd,
                                                     G::energyReactiveCap, G::energyApparent};
    return groups;
}

std::string_view icon(MeasureGroup group) {
    using G = MeasureGroup;
    switch (group) {
    case G::voltageLN:
    case G::voltageLL: return "bolt";
    case G::current: return "arrow.left.arrow.right";
    case G::activePower: return "bolt.fill";
    case G::reactivePower: return "arrow.triangle.2.circlepath";
    case G::apparentPower: return "square.stack.3d.up";
    case G::powerFactor: return "angle";
    case G::thdU:
    case G::thdI: return "waveform";
    case G::symmetryU:
    case G::symmetryI: return "scope";
    case G::neutral: return "bolt.horizontal";
    default: return "circle";
    }
}

std::vector<MeasuredValue> energyValues() {
    std::vector<MeasuredValue> out;
    for (const auto group : energyGroups())
        for (const auto& value : JanitzaRegisterMap::measurements(group))
            if (value.channel == "\u03A3") {
                out.push_back(value);
                break;
            }
    return out;
}

std::string groupLabel(MeasureGroup group) {
    using G = MeasureGroup;
    switch (group) {
    case G::energyActiveImport: return "Bezug";
    case G::energyActiveExport: return "Lieferung";
    case G::energyApparent: return "Schein";
    case G::energyReactiveInd: return "Blind ind.";
    case G::energyReactiveCap: return "Blind kap.";
    default: return std::string(title(group));
    }
}

RowTint rowTint(std::optional<AlarmSeverity> alarm, bool selected) {
    if (alarm == AlarmSeverity::warning) return RowTint::warning;
    if (alarm == AlarmSeverity::alarm) return RowTint::alarm;
    return selected ? RowTint::selected : RowTint::clear;
}

ValueTint valueTint(std::optional<AlarmSeverity> alarm) {
    if (alarm == AlarmSeverity::warning) return ValueTint::orange;
    if (alarm == AlarmSeverity::alarm) return ValueTint::red;
    return ValueTint::primary;
}

std::string rowToolTip(const MeasuredValue& value) {
    return value.name() + " \u00B7 Register " + std::to_string(value.address);
}

std::string missingToolTip(const MeasuredValue& value) {
    return value.name() + ": " + std::string(UndeliveredValues::label) + "\n" + UndeliveredValues::reason(value.address);
}

std::set<int> toggled(std::set<int> selection, int address) {
    if (!selection.erase(address)) selection.insert(address);
    return selection;
}

Placeholder placeholder(const MeterStatus& status, const std::string& connectionSummary) {
    using S = MeterStatus::State;
    switch (status.state) {
    case S::idle: return {"powerplug", "Nicht verbunden", "", true, false};
    case S::connecting: return {"", "Verbinde mit " + connectionSummary + " \u2026", "", false, true};
    case S::online: return {};
    case S::error: return {"exclamationmark.triangle", status.message, "Neuer Versuch läuft automatisch \u2026", false, false};
    }
    return {};
}

}  // namespace qv::overview
