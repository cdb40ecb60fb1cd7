// The health engine's evaluation of the network monitor's rounds at show size: one ping round of
// 500 devices (most answering with varying times, a few missing now and then, ten offline; the
// round ends in the housekeeping tick) and one SNMP round of 50 switches with 48 ports each.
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

void BM_ObserveSwitch50x48(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(std::filesystem::temp_directory_path() / "qv-bench-switches-none");

    std::vector<qv::NetDevice> switches;
    qv::SwitchStatus status;
    status.uptime = 86400;
    status.cpuPercent = 20;
    status.memoryPercent = 40;
    status.poeBudgetW = 370;
    status.poeUsedW = 120;
    status.temperatures = {{"Board", 45}, {"CPU", 55}};
    status.fans = {{"Lüfter 1", true, "ok", 4000.0}, {"Lüfter 2", true, "ok", 4100.0}};
    status.powerSupplies = {{"Netzteil 1", true, "ok", std::nullopt}};
    qv::DeviceState::RateMap rates;
    for (int p = 1; p <= 48; ++p) {
        qv::SwitchStatus::Port port;
        port.index = p;
        port.name = std::to_string(p);
        port.up = p % 4 != 0;
        port.speedMbit = 1000;
        status.ports.push_back(port);
        rates[p] = {1e6 * p, 2e6 * p};
    }
    for (int i = 0; i < 50; ++i) {
        qv::NetDevice device;
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-9000-%012d", i);
        device.id = id;
        device.name = "Switch " + std::to_string(i);
        device.ip = "10.2.0." + std::to_string(i + 1);
        device.role = qv::NetDeviceRole::networkSwitch;
        switches.push_back(device);
    }
    for (auto _ : state) {
        fake.advance(std::chrono::seconds(15));
        for (const auto& device : switches) health.observeSwitch(device, status, status, rates);
        loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * 50);
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_ObserveSwitch50x48)->Unit(benchmark::kMillisecond);

}  // namespace
