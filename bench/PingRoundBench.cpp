// The health engine's evaluation of one ping round at show size: 500 devices, most answering with
// varying times, a few missing now and then, ten offline; the round ends in the housekeeping tick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/health/NetHealth.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

void BM_ObservePings500(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(std::filesystem::temp_directory_path() / "qv-bench-pings-none");

    constexpr int count = 500;
    std::vector<qv::NetDevice> devices;
    std::map<std::string, qv::DeviceState> states;
    for (int i = 0; i < count; ++i) {
        qv::NetDevice device;
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        device.id = id;
        device.name = "Gerät " + std::to_string(i);
        device.ip = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        devices.push_back(device);
        states[device.id].online = i >= 10;
        if (i < 10) states[device.id].offlineSince = fake.now();
    }
    int round = 0;
    for (auto _ : state) {
        fake.advance(std::chrono::seconds(1));
        ++round;
        std::map<std::string, double> replies;
        for (int i = 10; i < count; ++i) {
            if ((i + round) % 37 == 0) continue;  // a miss now and then
            replies[devices[i].ip] = 0.001 + 0.0001 * ((i * round) % 50);
            states[devices[i].id].lastPingReply = fake.now();
        }
        health.observePings(devices, replies, states, {});
        loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * count);
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_ObservePings500)->Unit(benchmark::kMillisecond);

}  // namespace
