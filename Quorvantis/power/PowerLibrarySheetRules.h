#pragma once
// What the sheet that takes library watts into the patch offers, pre-ticks and writes, and how each
// of its rows reads. Plain functions over the library and the patch, so the sheet stays a drawing.
//
//   auto groups = PowerLibrarySheetRules::groupsOf(library, patch);
//   auto chosen = PowerLibrarySheetRules::preticked(groups);
//   int filled = PowerLibrarySheetRules::apply(patch, groups, chosen);   // "3 Lampen übernommen"
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/power/PowerLibrary.h"

namespace qv {

class PatchStore;

namespace PowerLibrarySheetRules {

using Group = PowerLibrary::TypeGroup;

// The type groups of the patch with the remembered watts per type.
std::vector<Group> groupsOf(const PowerLibrary& library, const PatchStore& patch);
// Keys of the groups without a value of their own that lack watts and have a proposal.
std::set<std::string> preticked(const std::vector<Group>& groups);
// The groups shown, in their order: all, or only those with a fixture lacking watts.
std::vector<const Group*> shown(const std::vector<Group>& groups, bool onlyMissing);
// Whether the group's box can be ticked: a proposal and at least one fixture without watts.
bool canTick(const Group& group);

// "11 Modelle · 0 % mit Datenblatt".
std::string headerStats(const PowerLibrary& library);
std::string typeTitle(const Group& group);   // the title, else the key
std::string typeCounts(const Group& group);  // "3 Lampen · 3 ohne W" or "3 Lampen"
std::string ownText(const Group& group);     // "–" or "700 W"
// The whole watts with " W", the fraction dropped ("649 W" for 649.9).
std::string wattsText(double watts);
// "Datenblatt · cos φ 0,90 · Stand 2024-03": the parts present, joined by " · ".
std::string detail(const PowerLibrary::Entry& entry);
// The detail line warns (orange) unless the value comes from a data sheet.
bool detailWarns(const PowerLibrary::Entry& entry);
// The tooltip of a proposal, one line per part that is present and not empty.
std::string help(const PowerLibrary::Suggestion& suggestion);
// The data sheet link of the group's proposal: only a web address (http or https) is opened.
std::optional<std::string> sourceLink(const Group& group);
std::string applyButtonText(std::size_t chosen);  // "Übernehmen (1 Typen)"
std::string doneText(int filled);                 // "3 Lampen übernommen"

// Fills the fixtures without watts of the chosen groups from their proposals, writes the list to
// the patch and remembers each taken proposal for its type. Returns how many fixtures were filled.
int apply(PatchStore& patch, const std::vector<Group>& groups, const std::set<std::string>& chosen);

}  // namespace PowerLibrarySheetRules
}  // namespace qv
