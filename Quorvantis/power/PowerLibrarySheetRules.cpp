#include "Quorvantis/power/PowerLibrarySheetRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "core/foundation/AppLocale.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"

namespace qv::PowerLibrarySheetRules {
namespace {

// The whole part of a value; a value no whole number can hold counts as 0 (never in a real library).
long long librarySheetWhole(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
    return static_cast<long long>(std::trunc(value));
}

// The shortest decimal text that reads back as the same value, always with a fraction and, as
// every shown number, a decimal comma ("12,0", "7,5").
std::string librarySheetShortest(double value) {
    char buffer[64];
    const bool plain = value == 0 || (std::fabs(value) >= 1e-4 && std::fabs(value) < 1e16);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

}  // namespace

std::vector<Group> groupsOf(const PowerLibrary& library, const PatchStore& patch) {
    return library.groups(patch.fixtures(), PowerMemory::all());
}

std::set<std::string> preticked(const std::vector<Group>& groups) {
    std::set<std::string> keys;
    for (const auto& g : groups)
        if (!g.own && g.missing > 0 && g.suggestion) keys.insert(g.key);
    return keys;
}

std::vector<const Group*> shown(const std::vector<Group>& groups, bool onlyMissing) {
    std::vector<const Group*> out;
    for (const auto& g : groups)
        if (!onlyMissing || g.missing >= 1) out.push_back(&g);
    return out;
}

bool canTick(const Group& group) { return group.suggestion && group.missing > 0; }

std::string headerStats(const PowerLibrary& library) {
    const auto percent = librarySheetWhole(std::round(library.stats().datasheetShare * 100));
    return fmt::format("{} Modelle \u00B7 {} % mit Datenblatt", library.entries().size(), percent);
}

std::string typeTitle(const Group& group) { return group.title.empty() ? group.key : group.title; }

std::string typeCounts(const Group& group) {
    auto text = fmt::format("{} Lampen", group.ids.size());
    if (group.missing >= 1) text += fmt::format(" \u00B7 {} ohne W", group.missing);
    return text;
}

std::string ownText(const Group& group) { return group.own ? wattsText(*group.own) : "\u2013"; }

std::string wattsText(double watts) { return fmt::format("{} W", librarySheetWhole(watts)); }

std::string detail(const PowerLibrary::Entry& entry) {
    std::vector<std::string> parts{entry.confidenceText()};
    if (entry.pf) parts.push_back("cos \u03C6 " + AppLocale::formatNumber(*entry.pf, 2));
    if (entry.connector) parts.push_back(*entry.connector);
    if (entry.retrieved) parts.push_back("Stand " + *entry.retrieved);
    std::string text;
    for (const auto& p : parts) text += (text.empty() ? "" : " \u00B7 ") + p;
    return text;
}

bool detailWarns(const PowerLibrary::Entry& entry) { return entry.confidence != "datasheet"; }

std::string help(const PowerLibrary::Suggestion& suggestion) {
    const auto& e = suggestion.entry;
    std::string watts = "max. " + wattsText(e.maxW);
    if (e.typW) watts += " \u00B7 typisch " + wattsText(*e.typW);
    std::vector<std::optional<std::string>> lines{e.title(), watts, e.supply};
    if (e.inrushA) lines.emplace_back("Einschaltstrom " + librarySheetShortest(*e.inrushA) + " A");
    lines.push_back(e.note);
    lines.push_back(e.source);
    std::string text;
    for (const auto& line : lines)
        if (line && !line->empty()) text += (text.empty() ? "" : "\n") + *line;
    return text;
}

std::optional<std::string> sourceLink(const Group& group) {
    if (!group.suggestion || !group.suggestion->entry.source) return std::nullopt;
    const auto& source = *group.suggestion->entry.source;
    const auto scheme = source.find("://");
    if (scheme == std::string::npos || scheme + 3 >= source.size()) return std::nullopt;
    std::string lower = source.substr(0, scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != "http" && lower != "https") return std::nullopt;
    const bool clean = std::none_of(source.begin(), source.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
    if (!clean) return std::nullopt;
    return source;
}

std::string applyButtonText(std::size_t chosen) { return fmt::format("\u00DCbernehmen ({} Typen)", chosen); }

std::string doneText(int filled) { return fmt::format("{} Lampen \u00FCbernommen", filled); }

int apply(PatchStore& patch, const std::vector<Group>& groups, const std::set<std::string>& chosen) {
    std::vector<Group> taken;
    for (const auto& g : groups)
        if (chosen.count(g.key)) taken.push_back(g);
    auto fixtures = patch.fixtures();
    const int filled = PowerLibrary::apply(taken, fixtures);
    patch.setFixtures(std::move(fixtures));
    for (const auto& g : taken) {
        if (!g.suggestion || g.ids.empty()) continue;
        const auto& written = patch.fixtures();
        const auto first = std::find_if(written.begin(), written.end(),
                                        [&](const PatchFixture& f) { return f.id == g.ids.front(); });
        if (first != written.end()) PowerMemory::remember(*first, g.suggestion->entry.maxW);
    }
    return filled;
}

}  // namespace qv::PowerLibrarySheetRules
