// One poll round of a client, after the frame has arrived: decode the frame and hand each part to
// its mirror, as the poll loop does. The frame carries the live values of 32 meters, their alarm
// states and a network configuration of 200 devices, built by a server-side store and monitor in
// the same process; the client-side store and monitor apply it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterStoreMirrors.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/RunLoopMainQueue.h"

namespace {

std::string pollRoundMetersPayload(const std::vector<qv::Device>& devices) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& device : devices) {
        qv::MeterRemoteState meter;
        meter.deviceID = device.id;
        meter.running = true;
        for (int address = 19000; address < 19080; address += 2) {
            meter.values[address] = 230.0 + address % 7;
            meter.minValues[address] = 220.0;
            meter.maxValues[address] = 240.0;
            meter.minTimes[address] = qv::clock().now();
            meter.maxTimes[address] = qv::clock().now();
        }
        meter.lastUpdate = qv::clock().now();
        list.push_back(meter.toJSON());
    }
    return qv::RemoteStateJSON::encode(list);
}

void BM_ClientPollRoundDecodeAndApply32Meters200Devices(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qv-bench-client-poll";
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("QUORVANTIS_DATA", folder.c_str(), 1);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);

    // The server's side: 32 meters and 200 network devices, snapshots taken by its mirrors.
    qv::ClientMode::setActiveForTests(false);
    qv::RemoteRegistry::mirrors().clear();
    std::vector<qv::Device> devices(32);
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i].name = "Zähler " + std::to_string(i + 1);
    std::vector<qv::RemoteFrames::Part> parts;
    {
        qv::DeviceStore serverStore;
        serverStore.replaceAll(devices);
        qv::NetworkMonitor serverNetwork;
        qv::NetConfig config;
        for (int i = 0; i < 200; ++i) {
            qv::NetDevice device;
            device.name = "Gerät " + std::to_string(i + 1);
            device.ip = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            device.snmp = i % 4 == 0;
            config.devices.push_back(device);
        }
        serverNetwork.setConfig(config);
        qv::registerMeterStoreMirrors(serverStore);
        qv::NetworkRemote::registerRemote(serverNetwork, false);
        for (const char* name : {"meterconfig", "meteralarms", "netconfig"}) {
            const auto payload = qv::RemoteRegistry::mirrors().at(name)->remoteSnapshot();
            parts.push_back({name, "0123456789abcdef", payload});
        }
        parts.push_back({"meters", "fedcba9876543210", pollRoundMetersPayload(serverStore.devices())});
        qv::RemoteRegistry::mirrors().clear();
    }
    const std::string frame = qv::RemoteFrames::encode(parts);

    // The client's side: the meter list arrives once, then every round brings the live parts.
    qv::ClientMode::setActiveForTests(true);
    qv::DeviceStore clientStore;
    qv::NetworkMonitor clientNetwork;
    qv::registerMeterStoreMirrors(clientStore);
    qv::NetworkRemote::registerRemote(clientNetwork, true);
    const auto mirrors = qv::RemoteRegistry::mirrors();
    mirrors.at("meterconfig")->applyRemote(*parts[0].data);

    for (auto _ : state) {
        for (const auto& part : qv::RemoteFrames::decode(frame)) {
            if (!part.data || part.name == "meterconfig") continue;
            qv::ScopedRemoteApplying applying;
            mirrors.at(part.name)->applyRemote(*part.data);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["frameBytes"] = static_cast<double>(frame.size());
    qv::RemoteRegistry::mirrors().clear();
    qv::ClientMode::setActiveForTests(std::nullopt);
    ::unsetenv("QUORVANTIS_DATA");
}
BENCHMARK(BM_ClientPollRoundDecodeAndApply32Meters200Devices)->Unit(benchmark::kMicrosecond);

}  // namespace
