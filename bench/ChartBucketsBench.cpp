// The bucketing of a meter's chart history, run on every redraw of a live chart (once per poll and
// per pointer move) for every chosen value: a full history of 3,600 one-second samples into the
// 60-minute span's 10-second buckets and into the 5-minute span.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "Quorvantis/meters/ChartBuckets.h"
#include "Quorvantis/meters/MeterHistory.h"

namespace {

qv::MeterHistory chartBenchHistory() {
    std::unordered_map<int, std::vector<qv::Sample>> series;
    const auto start = qv::Clock::WallTime(std::chrono::seconds(1'700'000'000));
    for (int i = 0; i < 3600; ++i)
        series[19026].push_back({start + std::chrono::seconds(i), 15000 + 800 * std::sin(i / 60.0)});
    return qv::MeterHistory(series);
}

void BM_BucketHistory(benchmark::State& state) {
    const auto history = chartBenchHistory();
    const auto samples = history.at(19026);
    const double window = static_cast<double>(state.range(0));
    const auto now = samples.back().date;
    const auto from = now - std::chrono::seconds(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qv::bucketed(samples, from, 360, window));
}
BENCHMARK(BM_BucketHistory)->Arg(300)->Arg(3600);

}  // namespace
