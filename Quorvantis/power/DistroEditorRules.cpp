#include "Quorvantis/power/DistroEditorRules.h"

#include <algorithm>
#include <set>

#include "Quorvantis/meters/Device.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/DistroPlan.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv::DistroEditorRules {

const std::vector<double>& fuseChoices() {
    static const std::vector<double> fuses{16, 32, 63, 125, 160, 250, 400, 630};
    return fuses;
}

std::string circuitLine(std::int64_t han16, std::int64_t schuko) {
    const auto n = han16 * 6 + schuko;
    if (n < 1) return {};
    return std::to_string(n) +
           " Kreise \u00B7 Phasen automatisch: Kreis 1 L1, 2 L2, 3 L3, 4 L1, 5 L2, 6 L3 (je Han 16 gleich)";
}

bool canSave(const Distro& copy) { return !DistroPlan::trimmedName(copy.name).empty(); }

std::vector<Choice> parentChoices(const PatchStore& patch, const std::string& editedID) {
    const DistroPlan plan(patch);
    auto excluded = plan.descendants(editedID);
    excluded.insert(editedID);
    std::vector<Choice> out{{"\u2013 Einspeisung (oberste Ebene) \u2013", std::nullopt}};
    for (const auto& [distro, depth] : plan.distroTree())
        if (!excluded.count(distro->id))
            out.push_back({std::string(static_cast<std::size_t>(std::max(depth, 0)) * 3, ' ') + distro->name, distro->id});
    return out;
}

std::vector<Choice> meterChoices(const std::vector<Device>& meters) {
    std::vector<Choice> out{{"\u2013", std::nullopt}};
    for (const auto& m : meters) out.push_back({m.name, m.id});
    return out;
}

std::vector<Choice> boardChoices(const std::vector<Tovrelindax::Rack>& boards) {
    std::vector<Choice> out{{"\u2013", std::nullopt}};
    for (const auto& b : boards) out.push_back({b.displayName(), b.mac});
    return out;
}

void chooseType(Distro& copy, const std::string& typeID) {
    copy.typeID = typeID;
    const auto& type = DistroType::find(typeID);
    if (type.id == "custom") return;
    copy.inputAmps = type.inputAmps;
    copy.han16 = type.han16;
    copy.schuko = type.schuko;
}

std::string deleteTitle(const std::string& name) {
    return "\u201E" + name +
           "\u201C l\u00F6schen? Unterverteiler r\u00FCcken eine Ebene nach oben, die Lampen behalten ihren Eintrag.";
}

void save(PatchStore& patch, const Distro& copy, const std::string& oldName) {
    auto distros = patch.distros();
    const auto at = std::find_if(distros.begin(), distros.end(), [&](const Distro& d) { return d.id == copy.id; });
    if (at != distros.end()) *at = copy;
    else distros.push_back(copy);
    patch.setDistros(std::move(distros));

    const auto newName = DistroPlan::trimmedName(copy.name);
    if (oldName.empty() || newName == oldName || newName.empty()) return;
    const auto oldKey = DistroPlan::lowerName(oldName);
    std::set<std::string> ids;
    for (const auto& f : patch.fixtures())
        if (DistroPlan::lowerName(f.distributor) == oldKey) ids.insert(f.id);
    patch.edit(ids, [&newName](PatchFixture& f, int) { f.distributor = newName; });
}

void remove(PatchStore& patch, const Distro& copy) {
    const auto parent = copy.parentID;
    auto distros = patch.distros();
    std::erase_if(distros, [&](const Distro& d) { return d.id == copy.id; });
    // One assignment for both steps: the store writes the patch on every assignment.
    for (auto& d : distros)
        if (d.parentID == copy.id) d.parentID = parent;
    patch.setDistros(std::move(distros));
}

}  // namespace qv::DistroEditorRules
