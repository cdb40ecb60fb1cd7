// The node tracker's evaluation at show size (300 nodes with load samples, dropouts and timeouts;
// it runs after every node poll) and the grouping of configured names that several machines share
// (600 devices, many names given twice or more; it runs once a minute).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/health/NodeWatch.h"

namespace {

void BM_NodeWatchEvaluate300(benchmark::State& state) {
    const auto now = qv::Clock::WallTime(std::chrono::seconds(1'800'000'000));
    qv::NodeWatch watch;
    std::vector<std::string> nodes;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "node-" + std::to_string(i);
        nodes.push_back(id);
        watch.samples[id] = {10.0 + i % 7, 30.0 + i % 5, now};
        watch.siteOf[id] = "site-" + std::to_string(i / 12);
        if (i % 20 == 0) watch.dropouts[id] = {now - std::chrono::seconds(100), now - std::chrono::seconds(50)};
        if (i % 30 == 0) watch.noteTimeout(id, now - std::chrono::seconds(i));
    }
    for (auto _ : state) benchmark::DoNotOptimize(watch.evaluate(nodes, now));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}
BENCHMARK(BM_NodeWatchEvaluate300)->Unit(benchmark::kMicrosecond);

void BM_NameConflicts600(benchmark::State& state) {
    std::vector<qv::NetDevice> devices;
    for (int i = 0; i < 600; ++i) {
        qv::NetDevice device;
        device.name = "Node Bühne " + std::to_string(i % 250);
        device.ip = "10.2." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
        devices.push_back(device);
    }
    const auto sameHardware = [](const qv::NetDevice& a, const qv::NetDevice& b) { return a.ip == b.ip; };
    for (auto _ : state) benchmark::DoNotOptimize(qv::DeviceNames::conflicts(devices, sameHardware));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(devices.size()));
}
BENCHMARK(BM_NameConflicts600)->Unit(benchmark::kMillisecond);

}  // namespace
