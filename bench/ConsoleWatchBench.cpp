// The once-a-second checks of the packet refresh at show size: the console-session watch over 50
// grandMA stations in five sessions (one console now and then silent), and the lighting watch over
// 1,000 universes fed by 50 senders (one sender dropping out now and then).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Quorvantis/health/LightingWatch.h"
#include "Quorvantis/health/NetHealth.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

std::vector<qv::MANetStation> consoleBenchStations(qv::Clock::WallTime now, int round) {
    std::vector<qv::MANetStation> stations;
    for (int i = 0; i < 50; ++i) {
        const int session = i / 10;
        qv::MANetStation s;
        s.ip = "10.2." + std::to_string(session) + "." + std::to_string(i % 10 + 1);
        s.version = session < 3 ? qv::MANet::Version::ma2 : qv::MANet::Version::ma3;
        // Station 7 falls silent for 30 s of every minute.
        s.lastSeen = i == 7 && round % 60 >= 30 ? now - std::chrono::seconds(round % 60 - 29) : now;
        s.interface = "eth0";
        s.info.name = "Station " + std::to_string(i);
        s.info.deviceType = i % 10 == 9 ? 6 : 1;
        s.info.softwareVersion = "3.9.60.91";
        s.info.masterPriority = i % 3 + 1;
        if (s.version == qv::MANet::Version::ma2) {
            s.info.masterIP = s.info.deviceType == 6 ? "" : "10.2." + std::to_string(session) + ".1";
            s.info.sessionNumber = session + 1;
            s.info.sessionName = "Show " + std::to_string(session);
        } else {
            s.info.sessionID = "9a3f00000000000" + std::to_string(session);
            s.info.sessionName = "Show " + std::to_string(session);
        }
        stations.push_back(std::move(s));
    }
    return stations;
}

void BM_ObserveMA50Stations(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(std::filesystem::temp_directory_path() / "qv-bench-ma-none");
    int round = 0;
    for (auto _ : state) {
        fake.advance(std::chrono::seconds(1));
        health.observeMA(consoleBenchStations(fake.now(), ++round), {});
        loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * 50);
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_ObserveMA50Stations)->Unit(benchmark::kMicrosecond);

void BM_LightingWatch1000Universes(benchmark::State& state) {
    qv::FakeClock fake;
    qv::ScopedClock useClock(fake);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetHealth::dryRun = true;
    qv::NetHealth health(std::filesystem::temp_directory_path() / "qv-bench-light-none");
    qv::LightingWatch watch;
    watch.attach(&health);
    int round = 0;
    for (auto _ : state) {
        fake.advance(std::chrono::seconds(1));
        ++round;
        std::vector<qv::UniverseState> universes;
        universes.reserve(1000);
        for (int u = 0; u < 1000; ++u) {
            qv::UniverseState universe;
            universe.key = {u % 2 ? qv::NetProtocol::artnet : qv::NetProtocol::sacn, u / 2 + 1};
            universe.builtAt = fake.now();
            const int sender = u % 50;
            // Sender 3 drops out for 20 s of every minute.
            if (sender == 3 && round % 60 >= 40) {
                universes.push_back(std::move(universe));
                continue;
            }
            qv::SourceState source;
            source.ip = "10.3.0." + std::to_string(sender + 1);
            source.id = source.ip;
            source.name = "Sender " + std::to_string(sender);
            source.lastSeen = fake.now();
            universe.sources.push_back(std::move(source));
            universes.push_back(std::move(universe));
        }
        watch.evaluate(universes, {}, fake.now());
        loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    qv::NetHealth::dryRun = false;
}
BENCHMARK(BM_LightingWatch1000Universes)->Unit(benchmark::kMillisecond);

}  // namespace
