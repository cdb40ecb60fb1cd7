#pragma once
// What one row of the distribution tree says and how it is coloured, and the distributors that
// the tree's menus and hint create. Plain functions over the plan, so the view stays a drawing.
//
//   DistroTreeRules::phases({12, 8, 0});            // "12/8/0 A"
//   DistroTreeRules::barTint(60 / 63.0, false);     // red
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/Distro.h"

namespace qv {

struct PatchFixture;
struct PatchSettings;

namespace DistroTreeRules {

enum class Tint { blue, teal, secondary, green, orange, red };

struct Badge {
    std::string text;
    Tint tint;
};

// Three currents as whole numbers joined by "/", then " A".
std::string phases(const PhaseAmps& amps);
// One current with one fraction digit (German decimal comma) and " A".
std::string amps1(double amps);
// Space before the arrow of a row: none at the top level (no arrow), else (depth − 1) × 22.
std::optional<int> arrowIndent(int depth);
// The catalogue type's name, or the input fuse ("32 A") for the custom type and unknown ids.
std::string typeText(const Distro& distro);
std::string fuseText(double inputAmps);
Badge badge(const DistroLoad& load);
// The fixtures named for this distributor: names equal when lower-cased, not trimmed.
std::vector<const PatchFixture*> fixturesOf(const Distro& distro, const std::vector<PatchFixture>& fixtures);
std::set<std::int64_t> usedCircuits(const std::vector<const PatchFixture*>& fixtures);
// "5 von 15 Kreisen belegt · 12 Lampen", "4 Lampen" or nothing.
std::string circuitsText(const Distro& distro, std::size_t usedCircuits, std::size_t fixtureCount);
std::string missingPowerText(const DistroLoad& load);   // "2 ohne Leistung" or nothing
std::string unknownPhaseText(const DistroLoad& load);   // "ohne Phase 0,1 A" or nothing
std::string childrenText(const DistroLoad& load);       // "davon Unterverteiler … · Rest …" or nothing
std::string planText(const DistroLoad& load);           // "Plan …" or nothing
std::string phaseText(int phase, double amps);          // "L1  12,3 A"
double loadRatio(double amps, double inputAmps);        // capped at 1; 0 without a fuse
Tint barTint(double ratio, bool measured);

// A new distributor of a catalogue type under `parent` (none: at the top) named `name`.
Distro fromType(const DistroType& type, const Distro* parent, const std::string& name);
// Fixture distributor texts the plan lacks: distinct, sorted by character codes.
std::vector<std::string> unplannedNames(const std::vector<Distro>& distros, const std::vector<PatchFixture>& fixtures,
                                        const PatchSettings& settings);
// One custom top-level distributor per name, with the meter the settings assign to that name.
std::vector<Distro> plannedFromNames(const std::vector<std::string>& names, const PatchSettings& settings);

}  // namespace DistroTreeRules
}  // namespace qv
