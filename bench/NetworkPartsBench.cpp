// The network monitor's mirrored parts of a large show network: 200 devices (a third of them
// switches with readings and port rates) and 1,000 universes with two senders each. Export is
// the server's snapshot of the core, SNMP and configuration parts as bytes; apply is a client
// taking those bytes over.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "platform/RunLoopMainQueue.h"

namespace {

const char* const kBenchNetworkParts[] = {"net", "netsnmp", "netconfig"};

struct NetworkPartsBenchSetup {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::NetworkMonitor> server;

    NetworkPartsBenchSetup() {
        const auto folder = std::filesystem::temp_directory_path() / "qv-bench-network-parts";
        std::filesystem::create_directories(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        qv::ClientMode::setActiveForTests(false);
        server = std::make_unique<qv::NetworkMonitor>("bench.network.server", qv::NetworkMonitor::Ports{});
        qv::NetConfig config;
        for (int i = 0; i < 200; ++i) {
            qv::NetDevice device;
            device.id = qv::UUIDText::random();
            device.name = "Gerät " + std::to_string(i);
            device.ip = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            device.community = i % 3 == 0 ? "geheim" : "public";
            config.devices.push_back(device);
            qv::DeviceState state;
            state.online = true;
            state.latency = 0.001 * (i % 7);
            if (i % 3 == 0) {
                qv::SwitchStatus reading;
                reading.name = device.name;
                for (int port = 1; port <= 24; ++port) {
                    reading.ports.emplace_back(port, "Port " + std::to_string(port), "", true, true, 1000, 1000u * port,
                                               2000u * port, 0);
                    state.portRates[port] = {1e6 * port, 2e6 * port};
                }
                state.snmp = reading;
            }
            server->setStateForTests(device.id, state);
        }
        server->setConfig(config);
        std::vector<qv::UniverseState> universes;
        for (int number = 1; number <= 1000; ++number) {
            qv::UniverseState universe;
            universe.key = {number % 2 ? qv::NetProtocol::sacn : qv::NetProtocol::artnet, number};
            for (int s = 0; s < 2; ++s) {
                qv::SourceState source;
                source.id = source.ip = "10.1.0." + std::to_string(s + 1);
                source.name = "Pult " + std::to_string(s + 1);
                source.fps = 44;
                universe.sources.push_back(source);
            }
            universe.nonZero = number % 512;
            universes.push_back(universe);
        }
        server->setUniversesForTests(std::move(universes), {});
    }
    ~NetworkPartsBenchSetup() {
        qv::RemoteRegistry::mirrors().clear();
        qv::RemoteConfig::appliers().clear();
        qv::ClientMode::setActiveForTests(std::nullopt);
    }
};

void BM_NetworkPartsExport(benchmark::State& state) {
    NetworkPartsBenchSetup setup;
    qv::NetworkRemote::registerRemote(*setup.server, false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto* part : kBenchNetworkParts) {
            const auto snapshot = qv::RemoteRegistry::mirrors().at(part)->remoteSnapshot();
            bytes += snapshot.size();
            benchmark::DoNotOptimize(snapshot.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_NetworkPartsExport)->Unit(benchmark::kMillisecond);

void BM_NetworkPartsApply(benchmark::State& state) {
    NetworkPartsBenchSetup setup;
    qv::NetworkRemote::registerRemote(*setup.server, false);
    std::vector<std::pair<std::string, std::string>> snapshots;
    for (const auto* part : kBenchNetworkParts)
        snapshots.emplace_back(part, qv::RemoteRegistry::mirrors().at(part)->remoteSnapshot());
    qv::ClientMode::setActiveForTests(true);
    qv::NetworkMonitor client("bench.network.client", qv::NetworkMonitor::Ports{});
    qv::NetworkRemote::registerRemote(client, true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& [part, snapshot] : snapshots) {
            qv::RemoteRegistry::mirrors().at(part)->applyRemote(snapshot);
            bytes += snapshot.size();
        }
    }
    benchmark::DoNotOptimize(client.universes().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_NetworkPartsApply)->Unit(benchmark::kMillisecond);

}  // namespace
