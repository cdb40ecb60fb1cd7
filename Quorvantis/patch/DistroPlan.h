#pragma once
// The distribution plan read as a tree: children and depth of every distributor, the distributor,
// circuit and phase of every fixture, the planned, measured and effective load of every
// distributor per phase, and a free name for a new distributor. Reads the patch; changes nothing.
//
//   DistroPlan plan(store);                               // a view of the store's current lists
//   auto loads = plan.distroLoads([](const Distro&) { return std::optional<PhaseAmps>{}; });
//   loads.at(uv.id).effective;                            // L1, L2, L3 in amperes
//
// Distributor names are compared trimmed of blanks and tabs and without regard to letter case,
// the same way for the phase of a fixture, its load and the circuit assignment.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorvantis/patch/Distro.h"

namespace qv {

class PatchStore;
struct PatchFixture;
struct PatchSettings;

class DistroPlan {
public:
    // Measured currents of a distributor, or none when nothing measures it.
    using MeterFunction = std::function<std::optional<PhaseAmps>(const Distro&)>;

    explicit DistroPlan(const PatchStore& store);
    DistroPlan(const std::vector<Distro>& distros, const std::vector<PatchFixture>& fixtures,
               const PatchSettings& settings);

    // The key a distributor name is compared by: trimmed of blanks and tabs, lower-cased.
    static std::string nameKey(std::string_view name);
    // The name without blanks (space separators and tabs, not line breaks) at both ends.
    static std::string trimmedName(std::string_view name);
    // The name in lower case (the locale's rules), not trimmed.
    static std::string lowerName(std::string_view name);
    // The order of names in a file browser: letters without regard to case, digit runs by value
    // ("DC 2" before "DC 10"). Names that differ only in case compare equal.
    static bool nameLess(const std::string& a, const std::string& b);

    // Distributors fed by `parent` (none: those at the top), sorted by name as a file browser
    // does (case-insensitive, digit runs by value), stable.
    std::vector<const Distro*> children(const std::optional<std::string>& parent) const;
    // Depth-first pre-order from the top; distributors not reached (missing parent, cycles) follow
    // at depth 0 in list order.
    std::vector<std::pair<const Distro*, int>> distroTree() const;
    std::set<std::string> descendants(const std::string& id) const;
    const Distro* distro(std::string_view named) const;

    static std::optional<std::int64_t> circuitNumber(const PatchFixture& fixture);
    std::string phase(const PatchFixture& fixture) const;
    bool phaseIsAuto(const PatchFixture& fixture) const;

    // One load per distributor id, every distributor of the list included.
    std::unordered_map<std::string, DistroLoad> distroLoads(const MeterFunction& meter) const;

    std::string suggestedName(const Distro* parent) const;

private:
    const std::vector<Distro>& distros_;
    const std::vector<PatchFixture>& fixtures_;
    double voltage_;
    std::vector<std::string> keys_;  // nameKey of each distributor, in list order
    std::unordered_map<std::string, std::size_t> firstByKey_;
};

}  // namespace qv
