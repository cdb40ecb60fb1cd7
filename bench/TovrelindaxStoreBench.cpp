// The board store with 30 boards of 72 channels answering once a second: one poll cycle (every
// answer applied with its history samples and the alarm check, a tenth of the channels in a
// problem state), and the problem texts with the view signature over all boards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "NetCore/powerboards/TovrelindaxDiscovery.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/TovrelindaxHealthEngine.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/RunLoopMainQueue.h"

namespace {

using qv::Tovrelindax::Status;

qv::Tovrelindax::MonitoringData boardBenchReading() {
    qv::Tovrelindax::MonitoringData data;
    for (int n = 1; n <= 72; ++n) {
        qv::Tovrelindax::Channel channel;
        channel.number = n;
        channel.name = "Kreis " + std::to_string(n);
        channel.current = {.enabled = true, .status = n % 10 == 0 ? Status::over : Status::normal, .value = 3.2, .max = 16};
        channel.residualCurrent = {.enabled = true, .status = Status::normal, .value = 0.002};
        channel.breakerRemote = {.enabled = true, .status = Status::normal, .value = 1};
        data.channels.push_back(channel);
    }
    for (const char* key : {"L1_Current", "L2_Current", "L3_Current", "N_Current", "L1_Voltage", "L2_Voltage",
                            "L3_Voltage", "Mains_Frequency"})
        data.inputs[key].monitoring = {.enabled = true, .status = Status::normal, .value = 100};
    for (const char* key : {"MCCB", "EmergencyStop", "NeutralProtection", "X1RCD"})
        data.breakers[key].monitoring = {.enabled = true, .status = Status::normal, .value = 1};
    return data;
}

struct BoardBenchSetup {
    qv::FakeClock fake;
    qv::ScopedClock useClock{fake};
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::NetHealth> health;
    std::unique_ptr<qv::TovrelindaxHealthEngine> link;
    std::function<void(qv::Tovrelindax::Rack)> discovered;
    qv::TovrelindaxStore& store = qv::TovrelindaxStore::shared();

    BoardBenchSetup() {
        qv::NetHealth::dryRun = true;
        health = std::make_unique<qv::NetHealth>(std::filesystem::temp_directory_path() /
                                                 ("qv-bench-boards-" + std::to_string(::getpid())));
        link = std::make_unique<qv::TovrelindaxHealthEngine>(*health);
        qv::TovrelindaxStore::Transport transport;
        const auto data = boardBenchReading();
        transport.fetch = [data](const qv::Tovrelindax::Rack&, double) { return data; };
        transport.detach = [](std::function<void()> work) { work(); };
        transport.discovery = [this](std::function<void(qv::Tovrelindax::Rack)> handler) {
            discovered = std::move(handler);
            return std::unique_ptr<qv::TovrelindaxDiscovery>();
        };
        store.resetForTests(std::move(transport));
        store.attachHealth(link.get());
        qv::TovrelindaxStore::NetworkLink network;
        network.alive = [] { return true; };
        network.log = [](qv::TovrelindaxStore::LogLevel, const std::string&, bool) {};
        store.start(std::move(network));
        loop.drain();
    }

    void hearAll() {
        char mac[13];
        for (int i = 0; i < 30; ++i) {
            std::snprintf(mac, sizeof mac, "0000000000%02x", i);
            qv::Tovrelindax::Rack rack;
            rack.mac = mac;
            rack.name = "Verteiler " + std::to_string(i);
            rack.lastSeen = fake.now();
            discovered(rack);
        }
        loop.drain();
    }

    ~BoardBenchSetup() {
        store.resetForTests();
        store.attachHealth(nullptr);
    }
};

void BM_BoardPollCycle30x72(benchmark::State& state) {
    BoardBenchSetup setup;
    setup.hearAll();
    setup.loop.advance(std::chrono::seconds(1));  // the first answers raise the problems
    int cycles = 0;
    for (auto _ : state) {
        if (++cycles % 5 == 0) setup.hearAll();  // the boards keep announcing themselves
        setup.loop.advance(std::chrono::seconds(1));
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_BoardPollCycle30x72)->Unit(benchmark::kMicrosecond);

void BM_BoardProblemsAndSignature30x72(benchmark::State& state) {
    BoardBenchSetup setup;
    setup.hearAll();
    setup.loop.advance(std::chrono::seconds(1));
    for (auto _ : state) {
        std::size_t texts = 0;
        for (const auto& board : setup.store.racks) texts += board.problems().size();
        benchmark::DoNotOptimize(texts);
        benchmark::DoNotOptimize(qv::TovrelindaxStore::uiSignature(setup.store.racks));
    }
}
BENCHMARK(BM_BoardProblemsAndSignature30x72)->Unit(benchmark::kMicrosecond);

}  // namespace
