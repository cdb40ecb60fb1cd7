// The lighting patch at 5,000 fixtures: the patch order (numeric collation), the search run over the
// whole list on every keystroke, the remembered powers applied after every change, the encoding of
// the patch file, and the client's equality check of an unchanged mirror update (every 5 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"
#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/RunLoopMainQueue.h"

namespace {

constexpr int benchFixtureCount = 5000;

std::vector<qv::PatchFixture> benchFixtures() {
    static const std::vector<qv::PatchFixture> fixtures = [] {
        const char* makers[] = {"GLP", "Robe", "Ayrton", "Martin", "Generic", "Clay Paky"};
        const char* models[] = {"impression X5", "MegaPointe", "Khamsin", "MAC Aura", "PAR 64", "Sharpy"};
        std::vector<qv::PatchFixture> list;
        for (int i = 0; i < benchFixtureCount; ++i) {
            qv::PatchFixture f;
            // Mostly console numbers, scattered; every tenth a text ID such as "Spot 12a".
            const int n = (i * 7919) % benchFixtureCount + 1;
            f.fixtureID = i % 10 == 0 ? "Spot " + std::to_string(n) + "a" : std::to_string(n);
            f.name = "Lampe " + std::to_string(n);
            f.manufacturer = makers[i % 6];
            f.model = models[(i / 6) % 6];
            f.universe = i / 40 + 1;
            f.address = (i % 40) * 12 + 1;
            f.footprint = 12;
            f.position = "Truss " + std::to_string(i % 8);
            f.distributor = "UV " + std::to_string(i % 20);
            f.breaker = std::to_string(i % 24 + 1);
            if (i % 3 != 0) f.powerW = 300 + i % 700;
            f.channels = {{"Dimmer", {1, 2}, {}}, {"Pan", {3, 4}, {}}, {"Gobo1", {5}, {{"Offen", 0}, {"Stern", 20}}}};
            f.highlight = {{1, 255}, {2, 255}};
            list.push_back(std::move(f));
        }
        return list;
    }();
    return fixtures;
}

// The remembered powers are a setting: keep the bench's away from the user's own.
void benchSettingsHome() {
    static const bool done = [] {
        const auto home = std::filesystem::temp_directory_path() / ("qv-patchbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("QUORVANTIS_DATA", (home / "data").c_str(), 1);
        return true;
    }();
    (void)done;
}

void BM_PatchSort(benchmark::State& state) {
    const auto fixtures = benchFixtures();
    for (auto _ : state) benchmark::DoNotOptimize(qv::PatchStore::sorted(fixtures));
    state.SetItemsProcessed(state.iterations() * benchFixtureCount);
}
BENCHMARK(BM_PatchSort)->Unit(benchmark::kMillisecond);

// One keystroke: the whole list filtered with the query typed so far.
void BM_PatchMatchesPerKeystroke(benchmark::State& state) {
    const auto fixtures = benchFixtures();
    const std::vector<std::string> queries{"truss 3", "12", "3.121", "megapointe", "Über"};
    std::size_t q = 0;
    for (auto _ : state) {
        const auto& query = queries[q++ % queries.size()];
        int hits = 0;
        for (const auto& f : fixtures) hits += qv::PatchFixtureTexts::matches(f, query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * benchFixtureCount);
}
BENCHMARK(BM_PatchMatchesPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_PatchApplyPowerMemory(benchmark::State& state) {
    benchSettingsHome();
    qv::ClientMode::setActiveForTests(false);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    auto store = qv::PatchStore::makeForTests(false);
    const auto fixtures = benchFixtures();
    store->setFixtures(fixtures);  // the memory learns the types once
    for (auto _ : state) {
        store->setFixtures(fixtures);
        benchmark::DoNotOptimize(store->fixtures().data());
    }
    state.SetItemsProcessed(state.iterations() * benchFixtureCount);
    qv::ClientMode::setActiveForTests(std::nullopt);
}
BENCHMARK(BM_PatchApplyPowerMemory)->Unit(benchmark::kMillisecond);

void BM_PatchSaveEncoding(benchmark::State& state) {
    qv::PatchStore store(benchFixtures(), {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto text = store.documentText();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PatchSaveEncoding)->Unit(benchmark::kMillisecond);

// A mirror update every 5 s with the patch unchanged: compared, nothing assigned.
void BM_PatchApplyRemoteUnchanged(benchmark::State& state) {
    qv::ClientMode::setActiveForTests(true);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    auto store = qv::PatchStore::makeForTests(true, [](const auto&) {});
    const qv::PatchRemoteState received{benchFixtures(), {}, "show.xml", {}};
    {
        qv::ScopedRemoteApplying applying;
        store->applyRemote(received);
    }
    for (auto _ : state) {
        qv::ScopedRemoteApplying applying;
        store->applyRemote(received);
    }
    state.SetItemsProcessed(state.iterations() * benchFixtureCount);
    qv::ClientMode::setActiveForTests(std::nullopt);
}
BENCHMARK(BM_PatchApplyRemoteUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
