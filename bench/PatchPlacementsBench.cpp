// Address planning over a patch of 5,000 fixtures laid out so that the search works hardest: every
// candidate position hits a patched fixture, and the fixture it hits is the last one of its
// universe's list. "Kamm": one-channel fixtures on every other channel of twenty universes, so a
// two-channel block passes all 5,000 of them. "Stapel": all 5,000 stacked on the channels of one
// universe (a patch full of conflicts). "Grenze": 60,000 full universes, where the search stops
// at its 100,000th attempt. "pro_Versuch" is the time per candidate position.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"

namespace {

qv::PatchFixture placementObstacle(std::int64_t universe, std::int64_t address, std::int64_t footprint) {
    qv::PatchFixture f;
    f.universe = universe;
    f.address = address;
    f.footprint = footprint;
    return f;
}

// Channels 512, 510, … 2 of universes 1 to 10 (the highest first, so each search scans its
// universe's whole list before the hit).
const std::vector<qv::PatchFixture>& combPatch() {
    static const std::vector<qv::PatchFixture> fixtures = [] {
        std::vector<qv::PatchFixture> list;
        for (std::int64_t u = 1; list.size() < 5'000; ++u)
            for (std::int64_t channel = 512; channel >= 2 && list.size() < 5'000; channel -= 2)
                list.push_back(placementObstacle(u, channel, 1));
        return list;
    }();
    return fixtures;
}

// About ten fixtures on each channel of universe 1, channel 512's first and channel 1's last, so
// the hit for channel k lies behind everything patched above it.
const std::vector<qv::PatchFixture>& stackedPatch() {
    static const std::vector<qv::PatchFixture> fixtures = [] {
        std::vector<qv::PatchFixture> list;
        for (std::int64_t i = 0; i < 5'000; ++i) list.push_back(placementObstacle(1, 512 - i * 512 / 5'000, 1));
        return list;
    }();
    return fixtures;
}

const std::vector<qv::PatchFixture>& fullUniverses() {
    static const std::vector<qv::PatchFixture> fixtures = [] {
        std::vector<qv::PatchFixture> list;
        for (std::int64_t u = 1; u <= 60'000; ++u) list.push_back(placementObstacle(u, 1, 512));
        return list;
    }();
    return fixtures;
}

void runPlacements(benchmark::State& state, const std::vector<qv::PatchFixture>& fixtures, std::int64_t footprint,
                   double attempts) {
    const std::set<std::string> none;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::PatchStore::placements(fixtures, {footprint}, 1, 1, 0, true, none));
    state.counters["pro_Versuch"] = benchmark::Counter(attempts * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each fixture is one jump, each universe one more: 5,020 attempts, each scanning up to 256 ranges.
void BM_PatchPlacementsComb(benchmark::State& state) { runPlacements(state, combPatch(), 2, 5'020); }
BENCHMARK(BM_PatchPlacementsComb)->Unit(benchmark::kMicrosecond);

// 513 attempts, each scanning on average half the list of 5,000.
void BM_PatchPlacementsStacked(benchmark::State& state) { runPlacements(state, stackedPatch(), 1, 513); }
BENCHMARK(BM_PatchPlacementsStacked)->Unit(benchmark::kMicrosecond);

void BM_PatchPlacementsAttemptLimit(benchmark::State& state) { runPlacements(state, fullUniverses(), 1, 100'000); }
BENCHMARK(BM_PatchPlacementsAttemptLimit)->Unit(benchmark::kMillisecond);

}  // namespace
