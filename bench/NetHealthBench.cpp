// The health engine's raise-or-clear call under load: 1,000 open problems and one tick's worth of
// 20,000 calls (every open key reported again with its unchanged text, and as many idle keys
// reported absent), then the housekeeping tick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Quorvantis/health/NetHealth.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

void BM_NetHealthSetPerTick(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(std::filesystem::temp_directory_path() / "qv-bench-health-none");

    constexpr int open = 1000;
    constexpr int callsPerTick = 20000;
    std::vector<qv::ProblemCall> calls;
    for (int i = 0; i < callsPerTick; ++i) {
        qv::ProblemCall call;
        const bool openKey = i % 2 == 0;
        call.key = (openKey ? "lat/" : "idle/") + std::to_string(i / 2 % open);
        call.active = openKey;
        call.severity = qv::NetSeverity::warning;
        call.recovery = 30;
        call.text = [] { return std::string("Antwortzeit 80 ms (Grenze 50 ms)"); };
        calls.push_back(std::move(call));
    }
    for (const auto& call : calls)
        if (call.active) health.set(call);
    if (health.problems().size() != open) state.SkipWithError("the open problems were not raised");

    for (auto _ : state) {
        for (const auto& call : calls) health.set(call);
        health.tick();
        fake.advance(std::chrono::seconds(1));
        loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * callsPerTick);
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_NetHealthSetPerTick)->Unit(benchmark::kMillisecond);

}  // namespace
