// One full poll cycle of 10, 50 and 100 meters on the main queue: decoding the main and extended
// blocks of each meter's answers, the derived ratios, and the sample step with its fan-out
// (undelivered values, live values, min/max, history, alarm evaluation and the consumers' hooks).
// The meters run in the state they reach after an hour: every history filled and cut back once,
// the demo meter's constant 0 of the neutral current judged not delivered. The counter "pro_Meter"
// is the time per meter and cycle; it should stay flat as meters are added.
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/JanitzaCycle.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "core/modbus/DemoDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The exchanges of one cycle as the demo meter answers them (main block and extended blocks).
const qv::JanitzaCycle::Result& demoCycle() {
    static const qv::JanitzaCycle::Result result = [] {
        qv::DemoDevice demo;
        return qv::JanitzaCycle::run(demo, qv::JanitzaCycle::Plan{});
    }();
    return result;
}

// The meters of one size, kept between the benchmark's runs of that size: filling every history
// takes seconds. Made anew (the previous size freed first) when the size changes.
struct Fleet {
    int size = 0;
    std::vector<std::shared_ptr<qv::DeviceMonitor>> monitors;
    qv::Clock::WallTime date{std::chrono::seconds(1704067200)};
};

Fleet& fleetOf(int meters) {
    static Fleet fleet;
    if (fleet.size == meters) return fleet;
    fleet = Fleet{};
    fleet.size = meters;
    for (int i = 0; i < meters; ++i) {
        qv::Device device;
        device.kind = qv::ConnectionKind::demo;
        device.name = "UV " + std::to_string(i + 1);
        fleet.monitors.push_back(qv::DeviceMonitor::make(device));
    }
    for (std::size_t cycle = 0; cycle <= qv::DeviceMonitor::historyLimit; ++cycle) {
        fleet.date += std::chrono::seconds(1);
        for (auto& monitor : fleet.monitors)
            monitor->applyValues(qv::JanitzaCycle::values(demoCycle()), fleet.date, 0.02);
    }
    return fleet;
}

}  // namespace

static void BM_PollCycle(benchmark::State& state) {
    const auto meters = static_cast<int>(state.range(0));
    qv::AlarmEngine::silent = true;
    std::size_t consumed = 0;
    auto& hooks = qv::MeterHooks::shared();
    hooks.blackboxSample = [&](const qv::PowerMeterSample& s, qv::Clock::WallTime) { consumed += s.values.size(); };
    hooks.powerAlarms = [&](const std::string&, const std::string&, const qv::MeterValues& v, const qv::AlarmConfig&) {
        consumed += v.size();
    };

    auto& fleet = fleetOf(meters);
    const auto& cycle = demoCycle();
    for (auto _ : state) {
        fleet.date += std::chrono::seconds(1);
        for (auto& monitor : fleet.monitors) monitor->applyValues(qv::JanitzaCycle::values(cycle), fleet.date, 0.02);
    }
    benchmark::DoNotOptimize(consumed);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * meters);
    state.counters["pro_Meter"] =
        benchmark::Counter(meters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    hooks = qv::MeterHooks{};
    qv::AlarmEngine::silent = false;
}
BENCHMARK(BM_PollCycle)->ArgName("Meter")->Arg(10)->Arg(50)->Arg(100);

// The decoding alone: the main block's 61 values, the 18 extended values and the derived ratios.
static void BM_JanitzaCycleDecode(benchmark::State& state) {
    const auto& cycle = demoCycle();
    for (auto _ : state) benchmark::DoNotOptimize(qv::JanitzaCycle::values(cycle));
}
BENCHMARK(BM_JanitzaCycleDecode);
