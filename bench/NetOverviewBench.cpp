// One refresh of the network overview on a large show network: 200 devices (a third of them
// switches with readings, some UPS units), 1,000 universes with three senders each and 2,000 ARP
// entries against a reference list, plus PTP and IGMP state. "Refresh" takes the picture from the
// monitor and works out tiles, problems and adapter rows; "Build" only the second step. The aim is
// well under 5 ms per refresh; the figure is printed, never checked.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/NetOverviewModel.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

std::string benchMAC(int i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
    return text;
}

struct NetOverviewBenchSetup {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::NetworkMonitor> monitor;
    qv::NetExtrasSnapshot extras;

    NetOverviewBenchSetup() {
        const auto folder = std::filesystem::temp_directory_path() / "qv-bench-net-overview";
        std::filesystem::create_directories(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        qv::ClientMode::setActiveForTests(false);
        monitor = std::make_unique<qv::NetworkMonitor>("bench.network.overview", qv::NetworkMonitor::Ports{});
        const auto now = qv::clock().now();

        qv::NetConfig config;
        for (int i = 0; i < 1500; ++i) config.knownMACs[benchMAC(i)] = "Gerät " + std::to_string(i);
        for (int i = 0; i < 200; ++i) {
            qv::NetDevice device;
            device.id = qv::UUIDText::random();
            device.name = "Gerät " + std::to_string(i);
            device.ip = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            device.role = i % 3 == 0 ? qv::NetDeviceRole::networkSwitch
                                     : (i % 20 == 1 ? qv::NetDeviceRole::ups : qv::NetDeviceRole::node);
            device.snmp = device.role != qv::NetDeviceRole::node;
            config.devices.push_back(device);
            qv::DeviceState state;
            state.online = i % 50 != 7;
            if (device.role == qv::NetDeviceRole::networkSwitch) {
                qv::SwitchStatus reading;
                reading.name = device.name;
                for (int port = 1; port <= 24; ++port)
                    reading.ports.emplace_back(port, "Port " + std::to_string(port), "", true, true, 1000, 0u, 0u, 0);
                reading.fans = {{"Lüfter 1", i % 30 != 0, "ok", std::nullopt}, {"Lüfter 2", true, "ok", std::nullopt}};
                reading.powerSupplies = {{"Netzteil", true, "ok", std::nullopt}};
                reading.temperatures = {{"CPU", 40.0 + i % 35}, {"Luft", 30}};
                state.snmp = reading;
            }
            if (device.role == qv::NetDeviceRole::ups) {
                qv::UPSStatus ups;
                ups.source = i % 40 == 1 ? qv::UPSStatus::Source::battery : qv::UPSStatus::Source::online;
                ups.runtimeMinutes = 10.0 + i;
                state.ups = ups;
            }
            monitor->setStateForTests(device.id, state);
        }
        monitor->setConfig(config);

        std::vector<qv::UniverseState> universes;
        for (int number = 1; number <= 1000; ++number) {
            qv::UniverseState universe;
            universe.key = {number % 2 ? qv::NetProtocol::sacn : qv::NetProtocol::artnet, number};
            universe.builtAt = now;
            for (int s = 0; s < 3; ++s) {
                qv::SourceState source;
                source.id = "S" + std::to_string(number) + "-" + std::to_string(s);
                source.name = "Pult " + std::to_string((number + s) % 12);
                source.ip = "10.0.9." + std::to_string((number + s) % 12 + 1);
                source.priority = s == 0 || number % 50 == 0 ? 100 : 90;
                source.lastSeen = now - std::chrono::seconds(s == 2 && number % 4 == 0 ? 10 : 1);
                source.outsideSession = universe.key.proto == qv::NetProtocol::artnet && s > 0 && number % 50 != 2;
                universe.sources.push_back(source);
            }
            universes.push_back(universe);
        }
        std::vector<qv::ArtNodeState> nodes;
        for (int i = 0; i < 40; ++i) {
            qv::ArtNodeState node;
            node.ip = "10.0.1." + std::to_string(i + 1);
            node.shortName = "Node " + std::to_string(i);
            nodes.push_back(node);
        }
        monitor->setUniversesForTests(std::move(universes), std::move(nodes));

        for (int i = 0; i < 2000; ++i)
            extras.arpTable.push_back({"10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), benchMAC(i)});
        for (int d = 0; d < 4; ++d)
            extras.ptpDomains.push_back({2, std::to_string(d), {{"c", benchMAC(d), now}, {"c2", benchMAC(d), now}}});
        for (int a = 0; a < 4; ++a) {
            qv::IGMPInterfaceState igmp;
            igmp.interface = "eth" + std::to_string(a);
            igmp.displayName = "Ethernet " + std::to_string(a);
            igmp.queriers["10.0." + std::to_string(a) + ".254"] = {2, now};
            extras.igmp.push_back(igmp);
        }
    }
};

void BM_NetOverviewRefresh(benchmark::State& state) {
    NetOverviewBenchSetup setup;
    for (auto _ : state) {
        auto model = qv::NetOverviewModel::build(qv::NetOverviewInput::of(*setup.monitor, setup.extras));
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_NetOverviewRefresh)->Unit(benchmark::kMillisecond);

void BM_NetOverviewBuild(benchmark::State& state) {
    NetOverviewBenchSetup setup;
    const auto input = qv::NetOverviewInput::of(*setup.monitor, setup.extras);
    for (auto _ : state) {
        auto model = qv::NetOverviewModel::build(input);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_NetOverviewBuild)->Unit(benchmark::kMillisecond);

}  // namespace
