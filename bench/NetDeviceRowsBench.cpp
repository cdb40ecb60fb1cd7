// Building the network device table at show size: 200 configured devices (some with doubled
// names, half with live state) and 120 heard Art-Net nodes, 40 of them unconfigured. The table
// is built anew on every refresh of the monitor (at most four times a second); the doubled names
// are worked out once per build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/NetDeviceRows.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace {

std::unique_ptr<qv::NetworkMonitor> showMonitor() {
    qv::UserDefaults::standard().remove("bench.netdevicerows.v1");
    // Never started: no receiver opens; the monitor only holds what it is given.
    auto net = std::make_unique<qv::NetworkMonitor>("bench.netdevicerows.v1", qv::NetworkMonitor::Ports{0, 0, 0, 0, 0},
                                                    false);
    auto config = net->config();
    for (int i = 0; i < 200; ++i) {
        qv::NetDevice device;
        device.name = (i % 10 == 0 ? "Node FOH " : "Gerät ") + std::to_string(i % 10 == 0 ? i % 30 : i);
        device.ip = "10.0." + std::to_string(i / 100) + "." + std::to_string(i % 100 + 1);
        device.role = i % 3 == 0 ? qv::NetDeviceRole::node : qv::NetDeviceRole::networkSwitch;
        device.monitored = i % 17 != 0;
        config.devices.push_back(device);
    }
    net->setConfig(config);
    for (std::size_t i = 0; i < config.devices.size(); i += 2) {
        qv::DeviceState state;
        state.online = i % 8 != 0;
        if (*state.online) state.latency = 0.001 * static_cast<double>(i % 13 + 1);
        net->setStateForTests(config.devices[i].id, state);
    }
    std::vector<qv::ArtNodeState> nodes;
    for (int i = 0; i < 120; ++i) {
        qv::ArtNodeState node;
        node.ip = i < 80 ? config.devices[static_cast<std::size_t>(i * 2)].ip : "10.0.5." + std::to_string(i);
        node.shortName = "Node " + std::to_string(i);
        node.longName = "Art-Net Node " + std::to_string(i);
        node.mac = "02:00:00:00:" + std::to_string(10 + i / 100) + ":" + std::to_string(10 + i % 90);
        node.firmware = 0x0100 + i;
        node.outputs = {i, i + 1, i + 2, i + 3};
        node.lastSeen = qv::clock().now();
        nodes.push_back(node);
    }
    net->setUniversesForTests({}, nodes);
    return net;
}

void BM_NetDeviceRowsBuild200(benchmark::State& state) {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    const auto net = showMonitor();
    const auto order = qv::NetDeviceRows::initialOrder();
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto now = qv::clock().now();
        auto built = qv::NetDeviceRows::make(*net, order, now);
        auto cells = qv::NetDeviceRows::cells(built, *net, now);
        rows = built.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_NetDeviceRowsBuild200)->Unit(benchmark::kMillisecond);

}  // namespace
