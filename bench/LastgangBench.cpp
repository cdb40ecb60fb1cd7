// The 15-minute load profile over a year of 32 meters: indexing each meter's buckets and summing
// the quarters for the total, as the web answer and the deployment report compute it.
#include <benchmark/benchmark.h>

#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/sites/Site.h"

namespace {

constexpr std::int64_t lastgangBenchStart = 1'767'225'600;  // 2026-01-01 00:00 UTC
constexpr std::int64_t lastgangBenchQuarters = 365 * 96;

qv::Lastgang::Buckets lastgangBenchBuckets(int meters) {
    qv::Lastgang::Buckets buckets;
    for (int k = 0; k < meters; ++k) {
        auto& list = buckets["meter:" + std::to_string(k)];
        list.reserve(lastgangBenchQuarters);
        for (std::int64_t q = 0; q < lastgangBenchQuarters; ++q)
            if ((q + k) % 97 != 0)  // a few gaps, as a real year has
                list.push_back({lastgangBenchStart + 900 * q, 15, {{19026, 1000.0 * k + static_cast<double>(q % 96)}}, {}});
    }
    return buckets;
}

void BM_LastgangYear32Meters(benchmark::State& state) {
    const auto buckets = lastgangBenchBuckets(32);
    qv::Lastgang::Names names;
    for (const auto& [key, list] : buckets) names[key] = "Verteiler " + key.substr(6);
    const auto from = qv::Clock::WallTime(std::chrono::seconds(lastgangBenchStart));
    const auto to = from + std::chrono::seconds(900 * lastgangBenchQuarters);
    const std::string level = state.range(0) == 0 ? "gesamt" : "verteiler";
    for (auto _ : state) {
        auto result = qv::Lastgang::compute(level, from, to, to, buckets, names, {});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * 32 * lastgangBenchQuarters);
}
BENCHMARK(BM_LastgangYear32Meters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
