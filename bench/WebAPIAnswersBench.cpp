// The web API's live answers at show scale, built afresh per request as the route does: the
// overview and the network answer over 200 configured network devices (every tenth a UPS) and
// 500 sACN universes with their senders, and the overview's JSON text as the server sends it.
#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "core/http/HTTPResponse.h"
#include "platform/RunLoopMainQueue.h"
#include "tests/netcore/sacn/SACNTestPackets.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

struct ShowScale {
    qv::RunLoopMainQueue loop;
    std::unique_ptr<qv::ScopedMainQueue> useLoop;
    std::unique_ptr<qv::NetworkMonitor> network;
    std::unique_ptr<qv::DeviceStore> store;

    ShowScale() {
        // Settings of this run stay in a folder of its own.
        const auto home = std::filesystem::temp_directory_path() / ("qv-bench-webapi-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        useLoop = std::make_unique<qv::ScopedMainQueue>(loop);
        qv::NetworkMonitor::setInterfaceListerForTests(
            [] { return std::vector<qv::NetInterface>{qv::NetInterface("eth0", 2, "10.0.0.5", "255.255.0.0", "10.0.255.255")}; });
        network = std::make_unique<qv::NetworkMonitor>("bench.webapi.network", qv::NetworkMonitor::Ports{});
        store = std::make_unique<qv::DeviceStore>();
        qv::NetConfig config = network->config();
        for (int i = 0; i < 200; ++i) {
            qv::NetDevice device;
            device.id = "D" + std::to_string(i);
            device.name = "Gerät " + std::to_string(i);
            device.ip = "10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
            device.role = i % 10 == 0 ? qv::NetDeviceRole::ups : qv::NetDeviceRole::node;
            config.devices.push_back(device);
        }
        network->setConfig(config);
        for (int i = 0; i < 200; ++i) {
            qv::DeviceState state;
            state.online = i % 17 != 0;
            state.latency = 0.001 * (i % 5);
            if (i % 10 == 0) state.ups = qv::UPSStatus{};
            network->setStateForTests("D" + std::to_string(i), state);
        }
        for (int u = 1; u <= 500; ++u) {
            qv::sacntest::DataFields fields;
            fields.universe = static_cast<std::uint16_t>(u);
            fields.sourceName = "grandMA3 FOH";
            qv::UDPPacket packet;
            packet.data = qv::sacntest::dataPacket(fields);
            packet.sourceIP = "10.0.1.1";
            packet.time = qv::clock().now();
            network->accumulator().handleSACN(packet);
        }
        network->refreshPackets();
    }
};

ShowScale& showScale() {
    static auto* scale = new ShowScale;  // kept: the monitor's timers may still refer to it
    return *scale;
}

void WebAPIOverviewAnswer(benchmark::State& state) {
    auto& scale = showScale();
    for (auto _ : state) {
        auto answer = qv::WebAPI::overview(scale.store.get(), scale.network.get());
        benchmark::DoNotOptimize(answer);
    }
    state.counters["universes"] = static_cast<double>(scale.network->universes().size());
}
BENCHMARK(WebAPIOverviewAnswer)->Unit(benchmark::kMicrosecond);

void WebAPINetworkAnswer(benchmark::State& state) {
    auto& scale = showScale();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto answer = qv::WebAPI::answer(qv::WebAPI::network(scale.network.get()));
        bytes = answer.body.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["universes"] = static_cast<double>(scale.network->universes().size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WebAPINetworkAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
