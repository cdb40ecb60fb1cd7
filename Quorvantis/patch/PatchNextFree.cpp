// The proposals for newly patched fixtures: where the next block can start and which fixture
// number comes next. Both read the fixtures only and reserve nothing.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"

namespace qv {
namespace {

constexpr std::int64_t largestNumber = std::numeric_limits<std::int64_t>::max();

// An optional "+" or "-" and one or more digits 0 to 9, nothing else, within the 64-bit range.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::size_t digitsFrom = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) digitsFrom = 1;
    if (digitsFrom == text.size()) return std::nullopt;
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PatchStore::Address> PatchStore::nextFreeAddress(std::int64_t universe, std::int64_t footprint,
                                                               std::int64_t count) const {
    return nextFreeAddress(fixtures_, universe, footprint, count);
}

std::optional<PatchStore::Address> PatchStore::nextFreeAddress(const std::vector<PatchFixture>& fixtures,
                                                               std::int64_t universe, std::int64_t footprint,
                                                               std::int64_t count) {
    // The highest used channel of every universe from the start universe on.
    std::map<std::int64_t, std::int64_t> lastUsed;
    for (const auto& f : fixtures) {
        if (f.address <= 0 || f.universe < universe) continue;
        auto& last = lastUsed[f.universe];
        last = std::max(last, lastChannel(f));
    }
    // count × footprint and last + need are worked out wide, so that no request can wrap around
    // into a block that seems to fit.
    const __int128 need = static_cast<__int128>(std::max<std::int64_t>(count, 1)) * footprint;
    for (std::int64_t u = universe;; ++u) {
        const auto it = lastUsed.find(u);
        const std::int64_t last = it == lastUsed.end() ? 0 : it->second;
        if (last == 0) return Address{u, 1};
        // A last channel at the top of the range leaves no next channel, whatever the request.
        if (last < largestNumber && static_cast<__int128>(last) + need <= universeChannels) return Address{u, last + 1};
        if (u == largestNumber) return std::nullopt;  // no universe after this one
    }
}

std::optional<std::int64_t> PatchStore::nextFixtureID() const { return nextFixtureID(fixtures_); }

std::optional<std::int64_t> PatchStore::nextFixtureID(const std::vector<PatchFixture>& fixtures) {
    std::optional<std::int64_t> largest;
    for (const auto& f : fixtures)
        if (const auto n = wholeNumber(f.fixtureID); n && (!largest || *n > *largest)) largest = n;
    if (!largest) return 1;
    if (*largest == largestNumber) return std::nullopt;
    return *largest + 1;
}

}  // namespace qv
