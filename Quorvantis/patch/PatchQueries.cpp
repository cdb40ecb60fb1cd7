// The read-only questions asked of the patch: address planning, overlapping channels, circuits,
// planned currents, the name lists of the pick lists, fixtures per universe and the RDM device of
// a fixture.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Quorvantis/patch/DistroPlan.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/rdm/RDMDeviceState.h"

namespace qv {
namespace {

constexpr std::int64_t heldMaximum = std::numeric_limits<std::int64_t>::max();

// a + b, held at the largest 64-bit number instead of wrapping (both sides are never negative
// where it is used, so only the upper end can be left).
std::int64_t addHeld(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? heldMaximum : std::numeric_limits<std::int64_t>::min()) : sum;
}

// Every channel from first to last, both included.
struct ChannelRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Attempts per fixture before a position is taken without a further test: the search always ends.
constexpr int maxPlacementAttempts = 100'000;

// The distinct non-empty values of one text member, in name order (equal names keep patch order).
std::vector<std::string> distinctSorted(const std::vector<PatchFixture>& fixtures,
                                        std::string PatchFixture::*member) {
    std::vector<std::string> values;
    std::unordered_set<std::string> seen;
    for (const auto& f : fixtures) {
        const std::string& value = f.*member;
        if (!value.empty() && seen.insert(value).second) values.push_back(value);
    }
    std::stable_sort(values.begin(), values.end(), DistroPlan::nameLess);
    return values;
}

}  // namespace

std::int64_t PatchStore::lastChannel(const PatchFixture& fixture) {
    return addHeld(fixture.address, std::max<std::int64_t>(fixture.footprint, 1) - 1);
}

std::vector<PatchStore::Address> PatchStore::placements(const std::vector<std::int64_t>& footprints,
                                                        std::int64_t universe, std::int64_t address,
                                                        std::int64_t gap, bool skipUsed,
                                                        const std::set<std::string>& ignoring) const {
    return placements(fixtures_, footprints, universe, address, gap, skipUsed, ignoring);
}

std::vector<PatchStore::Address> PatchStore::placements(const std::vector<PatchFixture>& fixtures,
                                                        const std::vector<std::int64_t>& footprints,
                                                        std::int64_t universe, std::int64_t address,
                                                        std::int64_t gap, bool skipUsed,
                                                        const std::set<std::string>& ignoring) {
    std::unordered_map<std::int64_t, std::vector<ChannelRange>> occupied;
    if (skipUsed)
        for (const auto& f : fixtures)
            if (f.address >= 1 && !ignoring.count(f.id)) occupied[f.universe].push_back({f.address, lastChannel(f)});

    // A negative gap would send the next fixture back before the previous one.
    const std::int64_t freeAfter = std::max<std::int64_t>(gap, 0);
    std::int64_t u = universe;
    std::int64_t a = std::max<std::int64_t>(address, 1);
    std::vector<Address> result;
    result.reserve(footprints.size());
    for (const std::int64_t requested : footprints) {
        const std::int64_t fp = std::clamp<std::int64_t>(requested, 1, universeChannels);
        // After the last attempt the position reached is taken as it is.
        for (int attempt = 0; attempt < maxPlacementAttempts; ++attempt) {
            // a + fp − 1 > 512, written so that a huge a cannot overflow.
            if (a > universeChannels + 1 - fp) {
                if (u == heldMaximum) return result;  // no universe after this one
                ++u;
                a = 1;
                continue;
            }
            const std::int64_t end = a + fp - 1;
            const auto it = occupied.find(u);
            if (it == occupied.end()) break;
            const auto hit = std::find_if(it->second.begin(), it->second.end(),
                                          [&](const ChannelRange& r) { return r.first <= end && r.last >= a; });
            if (hit == it->second.end()) break;
            a = addHeld(hit->last, 1);
        }
        result.push_back({u, a});
        occupied[u].push_back({a, addHeld(a, fp - 1)});
        a = addHeld(addHeld(a, fp), freeAfter);
    }
    return result;
}

std::vector<std::pair<PatchFixture, PatchFixture>> PatchStore::overlaps() const { return overlaps(fixtures_); }

std::vector<std::pair<PatchFixture, PatchFixture>> PatchStore::overlaps(const std::vector<PatchFixture>& fixtures) {
    std::map<std::int64_t, std::vector<const PatchFixture*>> byUniverse;
    for (const auto& f : fixtures)
        if (f.address >= 1) byUniverse[f.universe].push_back(&f);

    std::vector<std::pair<PatchFixture, PatchFixture>> pairs;
    for (auto& [universe, group] : byUniverse) {
        std::stable_sort(group.begin(), group.end(),
                         [](const PatchFixture* x, const PatchFixture* y) { return x->address < y->address; });
        // Compared with the earlier fixture that reaches furthest, not only the direct neighbour:
        // a long fixture covers every later one that starts inside it.
        const PatchFixture* reach = nullptr;
        std::int64_t reachEnd = 0;
        for (const PatchFixture* g : group) {
            if (reach && reachEnd >= g->address) pairs.emplace_back(*reach, *g);
            const std::int64_t end = lastChannel(*g);
            if (!reach || end > reachEnd) {
                reach = g;
                reachEnd = end;
            }
        }
    }
    return pairs;
}

std::string PatchStore::Circuit::id() const { return distributor + "|" + breaker + "|" + phase; }

double PatchStore::Circuit::powerW() const {
    double sum = 0;
    for (const auto& f : fixtures) sum += f.powerW.value_or(0);
    return sum;
}

std::int64_t PatchStore::Circuit::missingPower() const {
    return std::count_if(fixtures.begin(), fixtures.end(), [](const PatchFixture& f) { return !f.powerW; });
}

std::vector<PatchStore::Circuit> PatchStore::circuits() const {
    const DistroPlan plan(distros_, fixtures_, settings_);
    std::vector<Circuit> result;
    std::unordered_map<std::string, std::size_t> indexByKey;
    for (const auto& f : fixtures_) {
        if (f.distributor.empty() && f.breaker.empty()) continue;
        std::string phase = plan.phase(f);
        const std::string key = f.distributor + "|" + f.breaker + "|" + phase;
        const auto [it, added] = indexByKey.emplace(key, result.size());
        if (added) result.push_back(Circuit{f.distributor, f.breaker, std::move(phase), {}});
        result[it->second].fixtures.push_back(f);
    }
    // By distributor, then by breaker, each as a file browser orders names. Names that differ
    // only in case are told apart by their exact text before the breaker decides, so that the
    // order stays consistent (a sort needs equal-ranking items to be interchangeable).
    std::stable_sort(result.begin(), result.end(), [](const Circuit& x, const Circuit& y) {
        if (x.distributor != y.distributor) {
            if (DistroPlan::nameLess(x.distributor, y.distributor)) return true;
            if (DistroPlan::nameLess(y.distributor, x.distributor)) return false;
            return x.distributor < y.distributor;
        }
        return DistroPlan::nameLess(x.breaker, y.breaker);
    });
    return result;
}

std::map<std::string, double> PatchStore::plannedCurrent(const std::string& distributor) const {
    const DistroPlan plan(distros_, fixtures_, settings_);
    std::map<std::string, double> amps;
    for (const auto& f : fixtures_) {
        if (f.distributor != distributor) continue;
        std::string key = plan.phase(f);
        if (key.empty()) key = "?";
        amps[key] += f.powerW.value_or(0) / settings_.voltage;
    }
    return amps;
}

std::vector<std::string> PatchStore::distributors() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> kept;
    const auto keep = [&](const std::string& name) {
        if (!name.empty() && kept.insert(DistroPlan::lowerName(name)).second) names.push_back(name);
    };
    for (const auto& [distro, depth] : DistroPlan(distros_, fixtures_, settings_).distroTree()) keep(distro->name);
    for (const auto& name : distinctSorted(fixtures_, &PatchFixture::distributor)) keep(name);
    return names;
}

std::vector<std::string> PatchStore::classes() const { return distinctSorted(fixtures_, &PatchFixture::fixtureClass); }
std::vector<std::string> PatchStore::layers() const { return distinctSorted(fixtures_, &PatchFixture::layer); }
std::vector<std::string> PatchStore::positions() const { return distinctSorted(fixtures_, &PatchFixture::position); }

std::map<std::int64_t, std::int64_t> PatchStore::countsByUniverse() const {
    if (countsCache_) {
        // Still valid when the patched fixtures lie in the same universes, in the same order.
        const auto& universes = countsCache_->universes;
        std::size_t i = 0;
        bool same = true;
        for (const auto& f : fixtures_) {
            if (f.address < 1) continue;
            if (i == universes.size() || universes[i] != f.universe) {
                same = false;
                break;
            }
            ++i;
        }
        if (same && i == universes.size()) return countsCache_->counts;
    }
    CountsCache cache;
    for (const auto& f : fixtures_)
        if (f.address >= 1) cache.universes.push_back(f.universe);
    cache.counts = countsByUniverse(fixtures_);
    countsCache_ = std::move(cache);
    return countsCache_->counts;
}

std::map<std::int64_t, std::int64_t> PatchStore::countsByUniverse(const std::vector<PatchFixture>& fixtures) {
    std::map<std::int64_t, std::int64_t> counts;
    for (const auto& f : fixtures)
        if (f.address >= 1) ++counts[f.universe];
    return counts;
}

const RDMDeviceState* PatchStore::rdmDevice(const PatchFixture& fixture,
                                            const std::vector<RDMDeviceState>& devices) const {
    return rdmDevice(fixture, devices, settings_.artNetOffset);
}

const RDMDeviceState* PatchStore::rdmDevice(const PatchFixture& fixture, const std::vector<RDMDeviceState>& devices,
                                            std::int64_t artNetOffset) {
    if (fixture.rdmUID)
        for (const auto& d : devices)
            if (d.uid.description() == *fixture.rdmUID) return &d;
    if (fixture.address < 1) return nullptr;
    // Worked out wide: a universe or offset near the ends of the 64-bit range must not wrap.
    const __int128 artNetUniverse =
        std::max<__int128>(static_cast<__int128>(fixture.universe) - 1 + artNetOffset, 0);
    for (const auto& d : devices)
        if (d.universe == artNetUniverse && d.info && d.info->startAddress == fixture.address) return &d;
    return nullptr;
}

}  // namespace qv
