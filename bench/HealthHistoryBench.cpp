// The health history's hot paths: closing one minute over 20,000 series (the tick's series step),
// and loading and trimming a history store filled near its 300 MB budget.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Quorvantis/health/HistoryStore.h"
#include "Quorvantis/health/NetHealth.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

namespace fs = std::filesystem;

std::string historyBenchDevice(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "0A1B2C3D-0000-4000-8000-%012d", n);
    return id;
}

void BM_HealthCloseMinute20000Series(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(fs::temp_directory_path() / "qv-bench-history-none");
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) keys.push_back("lat/" + historyBenchDevice(i % 500) + "/" + std::to_string(i));
    auto now = fake.now();
    health.seriesStep(now);
    for (auto _ : state) {
        for (const auto& key : keys) health.record(key, 1.5);
        now += std::chrono::minutes(1);
        health.seriesStep(now);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_HealthCloseMinute20000Series)->Unit(benchmark::kMillisecond);

// One device group with 14 full minute, quarter and hour series: about 480 kB.
qv::HistoryStore::File historyBenchGroup(const std::string& id) {
    qv::HistoryStore::File group;
    for (int k = 0; k < 14; ++k) {
        const std::string key = "lat/" + id + "/" + std::to_string(k);
        group.minute[key] = qv::HealthSeries{29000000, std::vector<float>(1440, 2.5f)};
        group.quarter[key] = qv::HealthSeries{1900000, std::vector<float>(672, 2.5f)};
        group.hour[key] = qv::HourSeries{480000, std::vector<float>(2160, 2.5f), std::vector<float>(2160, 1.0f),
                                         std::vector<float>(2160, 4.0f)};
    }
    return group;
}

// A store of 600 such groups: about 290 MB on disk, kept in the temporary folder between runs.
class FullHistoryStore {
public:
    FullHistoryStore() : data_(fs::temp_directory_path() / "qv-bench-history-full") {
        if (fs::exists(data_ / "Verlauf" / "fertig")) return;
        fs::remove_all(data_);
        for (int d = 0; d < 600; ++d) qv::HistoryStore(data_).save(historyBenchGroup(historyBenchDevice(d)), std::nullopt);
        std::ofstream(data_ / "Verlauf" / "fertig");
    }
    const fs::path& data() const { return data_; }

private:
    fs::path data_;
};

void BM_HistoryLoadNearBudget(benchmark::State& state) {
    FullHistoryStore full;
    for (auto _ : state) {
        qv::HistoryStore store(full.data());
        benchmark::DoNotOptimize(store.load());
    }
    state.counters["MB"] = static_cast<double>(qv::HistoryStore(full.data()).usage().bytes) / 1048576.0;
}
BENCHMARK(BM_HistoryLoadNearBudget)->Unit(benchmark::kMillisecond)->Iterations(2);

// The usage look-up and the ordering of a trim that finds the store within its budget, and one
// that must delete (against a budget 1 MB below the usage; the deleted file is written back).
void BM_HistoryTrimNearBudget(benchmark::State& state) {
    FullHistoryStore full;
    qv::HistoryStore store(full.data());
    const auto total = store.usage().bytes;
    for (auto _ : state) {
        const auto removed = store.trim({}, state.range(0) ? total - 1048576 : qv::HistoryStore::maxBytes);
        state.PauseTiming();
        for (const auto& group : removed) store.save(historyBenchGroup(group), std::set<std::string>{group});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryTrimNearBudget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
