#pragma once
// The groups of measured values, in display order. A group's title is German text shown to users
// and is also its identity.
#include <array>
#include <string_view>

namespace qv {

enum class MeasureGroup {
    voltageLN,
    voltageLL,
    current,
    activePower,
    reactivePower,
    apparentPower,
    powerFactor,
    grid,
    thdU,
    thdI,
    energyActive,
    energyActiveImport,
    energyActiveExport,
    energyApparent,
    energyReactive,
    energyReactiveInd,
    energyReactiveCap,
    symmetryU,
    symmetryI,
    neutral,
    crest,
};

// Every group in display order.
inline constexpr std::array<MeasureGroup, 21> allMeasureGroups = {
    MeasureGroup::voltageLN,          MeasureGroup::voltageLL,         MeasureGroup::current,
    MeasureGroup::activePower,        MeasureGroup::reactivePower,     MeasureGroup::apparentPower,
    MeasureGroup::powerFactor,        MeasureGroup::grid,              MeasureGroup::thdU,
    MeasureGroup::thdI,               MeasureGroup::energyActive,      MeasureGroup::energyActiveImport,
    MeasureGroup::energyActiveExport, MeasureGroup::energyApparent,    MeasureGroup::energyReactive,
    MeasureGroup::energyReactiveInd,  MeasureGroup::energyReactiveCap, MeasureGroup::symmetryU,
    MeasureGroup::symmetryI,          MeasureGroup::neutral,           MeasureGroup::crest,
};

// The German title ("Spannung L-N", "cos φ", ...); also the group's id.
constexpr std::string_view title(MeasureGroup group) {
    switch (group) {
    case MeasureGroup::voltageLN: return "Spannung L-N";
    case MeasureGroup::voltageLL: return "Spannung L-L";
    case MeasureGroup::current: return "Strom";
    case MeasureGroup::activePower: return "Wirkleistung";
    case MeasureGroup::reactivePower: return "Blindleistung";
    case MeasureGroup::apparentPower: return "Scheinleistung";
    case MeasureGroup::powerFactor: return "cos \u03C6";
    case MeasureGroup::grid: return "Netz";
    case MeasureGroup::thdU: return "THD Spannung";
    case MeasureGroup::thdI: return "THD Strom";
    case MeasureGroup::energyActive: return "Wirkenergie";
    case MeasureGroup::energyActiveImport: return "Wirkenergie bezogen";
    case MeasureGroup::energyActiveExport: return "Wirkenergie geliefert";
    case MeasureGroup::energyApparent: return "Scheinenergie";
    case MeasureGroup::energyReactive: return "Blindenergie";
    case MeasureGroup::energyReactiveInd: return "Blindenergie induktiv";
    case MeasureGroup::energyReactiveCap: return "Blindenergie kapazitiv";
    case MeasureGroup::symmetryU: return "Symmetrie Spannung";
    case MeasureGroup::symmetryI: return "Symmetrie Strom";
    case MeasureGroup::neutral: return "N-Leiter / Differenzstrom";
    case MeasureGroup::crest: return "Crest-Faktor";
    }
    return "";
}

// True for the seven energy counters (energyActive through energyReactiveCap).
constexpr bool isEnergy(MeasureGroup group) {
    return group >= MeasureGroup::energyActive && group <= MeasureGroup::energyReactiveCap;
}

}  // namespace qv
