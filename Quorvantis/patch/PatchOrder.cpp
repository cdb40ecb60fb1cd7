// Patch order: the fixture numbers of the lighting console ascending, as numbers where they are
// numbers, else in the collation a file manager uses (digit runs by value, letter case ignored).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PatchUnicode.h"

namespace qv {
namespace {

// The whole text as a plain decimal number (sign, digits, point, exponent); none for anything else,
// among them "inf", "nan" and blanks at either end.
double patchNumber(std::string_view text) {
    constexpr double none = std::numeric_limits<double>::infinity();
    if (text.empty()) return none;
    for (const char ch : text)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'e' || ch == 'E')) return none;
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes a minus sign only
    if (text.empty() || text.front() == '+') return none;
    double value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || rest != text.data() + text.size()) return none;
    return value;
}

struct PatchOrderEntry {
    double number;
    std::string key;
    std::size_t index;
};

}  // namespace

std::vector<PatchFixture> PatchStore::sorted(std::vector<PatchFixture> fixtures) {
    // Keys are worked out once per fixture, not once per comparison.
    std::vector<PatchOrderEntry> entries;
    entries.reserve(fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i)
        entries.push_back({patchNumber(fixtures[i].fixtureID), PatchUnicode::fileOrderKey(fixtures[i].fixtureID), i});
    // Texts that the collation holds equal (they differ in case only) fall through to universe and
    // address, like equal texts, so that the order stays consistent.
    std::stable_sort(entries.begin(), entries.end(), [&](const PatchOrderEntry& a, const PatchOrderEntry& b) {
        if (a.number != b.number) return a.number < b.number;
        if (a.key != b.key) return a.key < b.key;
        const auto& fa = fixtures[a.index];
        const auto& fb = fixtures[b.index];
        if (fa.universe != fb.universe) return fa.universe < fb.universe;
        return fa.address < fb.address;
    });
    std::vector<PatchFixture> result;
    result.reserve(fixtures.size());
    for (const auto& entry : entries) result.push_back(std::move(fixtures[entry.index]));
    return result;
}

}  // namespace qv
