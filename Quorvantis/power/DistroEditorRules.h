#pragma once
// What the editor of one distributor offers and what its save and delete do to the plan and the
// fixtures. Plain functions over the patch, so the editor sheet stays a form.
//
//   Distro copy = distro;                                   // the editor's working copy
//   DistroEditorRules::chooseType(copy, "cee63-4han");       // 63 A, 4 Han-16 outputs
//   DistroEditorRules::save(patch, copy, oldName);           // fixtures follow a new name
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/patch/Distro.h"

namespace qv {

class PatchStore;
struct Device;
namespace Tovrelindax {
struct Rack;
}

namespace DistroEditorRules {

constexpr std::int64_t maxHan16 = 32;
constexpr std::int64_t maxSchuko = 48;

// One entry of a choice: the text shown and the value stored (none: the field is absent).
struct Choice {
    std::string label;
    std::optional<std::string> value;
    bool operator==(const Choice&) const = default;
};

// The fuses of a feed, 16 A to 630 A.
const std::vector<double>& fuseChoices();
// "24 Kreise · Phasen automatisch: …", or nothing without circuits.
std::string circuitLine(std::int64_t han16, std::int64_t schuko);
// "Sichern" needs a name that is not blank.
bool canSave(const Distro& copy);
// "– Einspeisung (oberste Ebene) –", then the plan in tree order, three spaces per level, without
// the edited distributor and everything below it.
std::vector<Choice> parentChoices(const PatchStore& patch, const std::string& editedID);
std::vector<Choice> meterChoices(const std::vector<Device>& meters);
std::vector<Choice> boardChoices(const std::vector<Tovrelindax::Rack>& boards);
// A catalogue type sets the fuse and the outputs; the custom type leaves them.
void chooseType(Distro& copy, const std::string& typeID);
std::string deleteTitle(const std::string& name);

// Replaces the distributor with the copy's id (or appends it) and, when the trimmed name differs
// from `oldName`, gives it to every fixture that carried `oldName` in any letter case.
void save(PatchStore& patch, const Distro& copy, const std::string& oldName);
// Removes the distributor; its direct children hang on its parent (or become feeds). Fixtures keep
// their texts.
void remove(PatchStore& patch, const Distro& copy);

}  // namespace DistroEditorRules
}  // namespace qv
