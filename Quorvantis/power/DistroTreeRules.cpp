#include "Quorvantis/power/DistroTreeRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/DistroPlan.h"

namespace qv::DistroTreeRules {
namespace {

std::string treeRulesFixed(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', ',');
    if (text == "-0" || text == "-0,0") text.erase(0, 1);
    return text;
}

bool treeRulesAbove(const PhaseAmps& amps, double limit) {
    return std::any_of(amps.begin(), amps.end(), [limit](double a) { return a > limit; });
}

}  // namespace

std::string phases(const PhaseAmps& amps) {
    return treeRulesFixed(amps[0], 0) + "/" + treeRulesFixed(amps[1], 0) + "/" + treeRulesFixed(amps[2], 0) + " A";
}

std::string amps1(double amps) { return treeRulesFixed(amps, 1) + " A"; }

std::optional<int> arrowIndent(int depth) {
    if (depth <= 0) return std::nullopt;
    return (depth - 1) * 22;
}

std::string fuseText(double inputAmps) {
    // A fuse outside the whole numbers never comes from the editor; show it as 0 rather than garbage.
    if (!std::isfinite(inputAmps) || std::fabs(inputAmps) > 1e15) return "0 A";
    return std::to_string(static_cast<std::int64_t>(std::trunc(inputAmps))) + " A";
}

std::string typeText(const Distro& distro) {
    const auto& type = DistroType::find(distro.typeID);
    if (type.id == "custom") return fuseText(distro.inputAmps);
    return type.name;
}

Badge badge(const DistroLoad& load) {
    if (load.measured) return {"gemessen", Tint::blue};
    if (load.childrenMeasured) return {"teilweise gemessen", Tint::teal};
    return {"berechnet", Tint::secondary};
}

std::vector<const PatchFixture*> fixturesOf(const Distro& distro, const std::vector<PatchFixture>& fixtures) {
    const auto key = DistroPlan::lowerName(distro.name);
    std::vector<const PatchFixture*> out;
    for (const auto& f : fixtures)
        if (DistroPlan::lowerName(f.distributor) == key) out.push_back(&f);
    return out;
}

std::set<std::int64_t> usedCircuits(const std::vector<const PatchFixture*>& fixtures) {
    std::set<std::int64_t> out;
    for (const auto* f : fixtures)
        if (auto n = DistroPlan::circuitNumber(*f)) out.insert(*n);
    return out;
}

std::string circuitsText(const Distro& distro, std::size_t usedCircuits, std::size_t fixtureCount) {
    const auto capacity = distro.circuitCount();
    if (capacity >= 1)
        return std::to_string(usedCircuits) + " von " + std::to_string(capacity) + " Kreisen belegt \u00B7 " +
               std::to_string(fixtureCount) + " Lampen";
    if (fixtureCount > 0) return std::to_string(fixtureCount) + " Lampen";
    return {};
}

std::string missingPowerText(const DistroLoad& load) {
    return load.missingPower >= 1 ? std::to_string(load.missingPower) + " ohne Leistung" : std::string();
}

std::string unknownPhaseText(const DistroLoad& load) {
    return load.unknownPhase > 0.05 ? "ohne Phase " + amps1(load.unknownPhase) : std::string();
}

std::string childrenText(const DistroLoad& load) {
    const auto rest = load.rest();
    if (!rest || !treeRulesAbove(load.children, 0.05)) return {};
    return "davon Unterverteiler " + phases(load.children) + " \u00B7 Rest " + phases(*rest);
}

std::string planText(const DistroLoad& load) {
    if (!load.measured && !load.childrenMeasured) return {};
    return "Plan " + phases(load.planned);
}

std::string phaseText(int phase, double amps) { return "L" + std::to_string(phase) + "  " + amps1(amps); }

double loadRatio(double amps, double inputAmps) {
    if (!(inputAmps > 0)) return 0;
    return std::min(amps / inputAmps, 1.0);
}

Tint barTint(double ratio, bool measured) {
    if (ratio > 0.9) return Tint::red;
    if (ratio > 0.75) return Tint::orange;
    return measured ? Tint::blue : Tint::green;
}

Distro fromType(const DistroType& type, const Distro* parent, const std::string& name) {
    Distro d;
    d.name = name;
    d.typeID = type.id;
    if (parent) d.parentID = parent->id;
    d.inputAmps = type.inputAmps;
    d.han16 = type.han16;
    d.schuko = type.schuko;
    return d;
}

std::vector<std::string> unplannedNames(const std::vector<Distro>& distros, const std::vector<PatchFixture>& fixtures,
                                        const PatchSettings& settings) {
    const DistroPlan plan(distros, fixtures, settings);
    std::set<std::string> names;  // std::string orders by character codes
    for (const auto& f : fixtures)
        if (!f.distributor.empty() && !plan.distro(f.distributor)) names.insert(f.distributor);
    return {names.begin(), names.end()};
}

std::vector<Distro> plannedFromNames(const std::vector<std::string>& names, const PatchSettings& settings) {
    std::vector<Distro> out;
    for (const auto& name : names) {
        Distro d;
        d.name = name;
        d.typeID = "custom";
        d.inputAmps = 63;
        if (auto it = settings.distributorDevices.find(name); it != settings.distributorDevices.end())
            d.meterDevice = it->second;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace qv::DistroTreeRules
