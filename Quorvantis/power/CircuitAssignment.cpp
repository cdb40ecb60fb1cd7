#include "Quorvantis/power/CircuitAssignment.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <map>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/DistroPlan.h"

namespace qv {
namespace {

// L1, L2, L3 as 0, 1, 2: the text after the first character read as a decimal number 1 to 3
// ("L2", also "L02" or "L+3"); none for any other text.
std::optional<std::size_t> phaseIndex(const std::string& phase) {
    if (phase.empty()) return std::nullopt;
    std::size_t start = 1;
    while (start < phase.size() && (static_cast<unsigned char>(phase[start]) & 0xC0) == 0x80) ++start;
    std::string_view rest = std::string_view(phase).substr(start);
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size() || number < 1 || number > 3)
        return std::nullopt;
    return static_cast<std::size_t>(number - 1);
}

}  // namespace

std::vector<PatchFixture> CircuitAssignment::autoAssign(PatchStore& store, const std::set<std::string>& ids,
                                                        const Distro& target) {
    const std::int64_t n = target.circuitCount();
    if (n < 1) return {};
    const double voltage = store.settings().voltage;
    const double breaker = store.settings().breakerAmps;
    const DistroPlan plan(store);
    const std::string targetKey = DistroPlan::nameKey(target.name);

    std::vector<double> circuitLoad(static_cast<std::size_t>(n) + 1, 0.0);  // index 1..n
    std::array<double, 3> phaseTotal{};
    for (const auto& f : store.fixtures()) {
        if (ids.count(f.id) || DistroPlan::nameKey(f.distributor) != targetKey) continue;
        const double amps = f.powerW.value_or(0) / voltage;
        if (const auto c = DistroPlan::circuitNumber(f); c && *c <= n) circuitLoad[static_cast<std::size_t>(*c)] += amps;
        if (const auto index = phaseIndex(plan.phase(f))) phaseTotal[*index] += amps;
    }

    std::vector<const PatchFixture*> chosen;
    for (const auto& f : store.fixtures())
        if (ids.count(f.id)) chosen.push_back(&f);
    std::stable_sort(chosen.begin(), chosen.end(), [](const PatchFixture* a, const PatchFixture* b) {
        return a->powerW.value_or(0) > b->powerW.value_or(0);
    });

    std::map<std::string, std::int64_t> assignment;
    std::vector<PatchFixture> noRoom;
    for (const PatchFixture* f : chosen) {
        const double amps = f->powerW.value_or(0) / voltage;
        std::array<int, 3> phases{0, 1, 2};
        std::stable_sort(phases.begin(), phases.end(), [&](int a, int b) { return phaseTotal[a] < phaseTotal[b]; });
        std::vector<std::int64_t> candidates;
        for (int p : phases) {
            for (std::int64_t j = 1; j <= n; ++j)
                if ((j - 1) % 3 == p && circuitLoad[static_cast<std::size_t>(j)] + amps <= breaker + 0.001)
                    candidates.push_back(j);
            if (!candidates.empty()) break;
        }
        if (candidates.empty()) {
            noRoom.push_back(*f);
            continue;
        }
        auto pick = std::find_if(candidates.begin(), candidates.end(),
                                 [&](std::int64_t j) { return circuitLoad[static_cast<std::size_t>(j)] > 0; });
        const std::int64_t circuit = pick != candidates.end() ? *pick : candidates.front();
        circuitLoad[static_cast<std::size_t>(circuit)] += amps;
        phaseTotal[static_cast<std::size_t>((circuit - 1) % 3)] += amps;
        assignment[f->id] = circuit;
    }

    std::set<std::string> placed;
    for (const auto& [id, circuit] : assignment) placed.insert(id);
    store.edit(placed, [&](PatchFixture& f, int) {
        const std::int64_t circuit = assignment.at(f.id);
        f.distributor = target.name;
        f.breaker = std::to_string(circuit);
        f.socket = target.han16 > 0 && circuit <= target.han16 * 6 ? "Han " + std::to_string((circuit - 1) / 6 + 1)
                                                                   : std::string();
        f.phase.clear();
    });
    return noRoom;
}

}  // namespace qv
