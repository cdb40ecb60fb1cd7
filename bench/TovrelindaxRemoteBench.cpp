// The power-board mirror of a large show: 30 boards of 72 channels. Once a second the server
// encodes the "tovrelindax" part and hashes it; once per board a client fetches a history of
// 15 minutes (900 input samples and 900 per channel, about 65,700 samples).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "platform/Clock.h"

namespace {

qv::Tovrelindax::Monitoring quantity(double value) {
    qv::Tovrelindax::Monitoring m;
    m.enabled = true;
    m.status = qv::Tovrelindax::Status::normal;
    m.value = value;
    m.min = 0;
    m.max = value * 2;
    m.inUse = value * 0.8;
    m.hardMax = value * 2.4;
    m.hardCrit = value * 3;
    return m;
}

qv::Tovrelindax::MonitoringData reading(int channels) {
    qv::Tovrelindax::MonitoringData data;
    for (int i = 1; i <= channels; ++i) {
        qv::Tovrelindax::Channel c;
        c.number = i;
        c.name = "Kanal " + std::to_string(i);
        c.current = quantity(3 + i % 5);
        c.relay = quantity(1);
        c.led = quantity(1);
        c.voltage = quantity(230.5);
        c.residualCurrent = quantity(0.004);
        c.powerFactor = quantity(0.95);
        c.breakerRemote = quantity(1);
        data.channels.push_back(std::move(c));
    }
    for (const char* key : {"MCCB", "EmergencyStop", "NeutralProtection", "X1RCD", "BatteryLevel", "RemainingBattery",
                            "Temperature"})
        data.breakers[key] = {key, quantity(1)};
    for (const char* key : {"SourceCapacity", "InputLeakage", "InputCapacity", "ConsideredUnderLoad", "InputL1LEDState",
                            "InputL2LEDState", "InputL3LEDState", "InputNLEDState", "InputPELEDState", "L1_Voltage",
                            "L2_Voltage", "L3_Voltage", "L1_2_Voltage", "L2_3_Voltage", "L3_1_Voltage", "L1_Current",
                            "L2_Current", "L3_Current", "N_Current", "Mains_Frequency", "Mains_PF"})
        data.inputs[key] = {key, quantity(42.5)};
    data.sourceName = "Generator 1";
    for (int m = 1; m <= channels / 24; ++m) {
        qv::Tovrelindax::OutputModule module{"Modul " + std::to_string(m), m, {}};
        for (int c = 1; c <= 4; ++c) module.connectors.push_back({"Socapex " + std::to_string(c), c, "1-6", {"", "", ""}});
        data.modules.push_back(std::move(module));
    }
    return data;
}

void BM_TovrelindaxRemoteStateEncodeAndHash(benchmark::State& state) {
    auto& store = qv::TovrelindaxStore::shared();
    store.racks.clear();
    const auto data = reading(72);
    for (int b = 0; b < 30; ++b) {
        qv::TovrelindaxStore::RackState board;
        board.rack.mac = "b827eb5100" + std::to_string(10 + b);
        board.rack.name = "Verteiler " + std::to_string(b);
        board.rack.voltageLL = {400, 399, 401};
        board.rack.currents = {42, 37, 51, 8};
        board.data = data;
        board.lastData = qv::clock().now();
        store.racks.push_back(std::move(board));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto encoded = qv::RemoteStateJSON::encode(qv::toJSON(store.remoteState()));
        bytes = encoded.size();
        benchmark::DoNotOptimize(qv::RemoteServer::hash(encoded));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    store.racks.clear();
}
BENCHMARK(BM_TovrelindaxRemoteStateEncodeAndHash)->Unit(benchmark::kMillisecond);

qv::TovrelindaxHistoryRemote fullHistory() {
    qv::TovrelindaxHistoryRemote history{"b827eb510072", {}, {}};
    const auto start = qv::clock().now();
    for (int s = 0; s < 900; ++s) {
        const auto date = start + std::chrono::seconds(s);
        history.input.push_back({date, {42.1 + s * 0.01, 37.5, 51.2, 8.1}});
        for (int c = 1; c <= 72; ++c) history.channels[c].push_back({date, {3.25 + c * 0.01, 4.0 + c % 5}});
    }
    return history;
}

void BM_TovrelindaxHistoryAnswerEncode(benchmark::State& state) {
    const auto history = fullHistory();
    for (auto _ : state) benchmark::DoNotOptimize(qv::RemoteStateJSON::encode(qv::toJSON(history)));
}
BENCHMARK(BM_TovrelindaxHistoryAnswerEncode)->Unit(benchmark::kMillisecond);

void BM_TovrelindaxHistoryAnswerDecode(benchmark::State& state) {
    const auto bytes = qv::RemoteStateJSON::encode(qv::toJSON(fullHistory()));
    for (auto _ : state) benchmark::DoNotOptimize(qv::historyRemoteFromJSON(qv::RemoteStateJSON::decode(bytes)));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_TovrelindaxHistoryAnswerDecode)->Unit(benchmark::kMillisecond);

}  // namespace
