// The network monitor's receive queues hand every lighting datagram to the packet accumulator,
// and once a second the main queue drains it. The goal: 44,000 lighting datagrams per second
// (1,000 universes at 44 Hz) taken in under 10 % of one core.
//
// PacketAccumulatorProducers: 4 threads at 12,500 datagrams per second each (50,000 in all) for
// 10 s (QV_BENCH_SECONDS changes the length), sACN and Art-Net over 1,000 universes. Counters:
// CPU ns per datagram, lock wait per datagram, datagrams sent more than 50 ms late,
// datagrams a full table refused, and the share of one core at 44,000 per second.
// PacketAccumulatorDrain / PacketRefresh: one drain (and one whole refresh) with 1,000
// universes, 100 Art-Net nodes and 50 MA-Net stations.

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/PacketAccumulator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using qv::UDPPacket;

double threadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<UDPPacket> lightingDatagrams(int universes) {
    std::array<std::uint8_t, 512> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint8_t, 16> cid{};
    std::vector<UDPPacket> packets;
    for (int u = 0; u < universes; ++u) {
        UDPPacket p;
        p.interfaceIndex = 2;
        p.time = std::chrono::system_clock::now();
        if (u % 2 == 0) {
            cid[0] = static_cast<std::uint8_t>(u % 7);
            p.data = qv::DMXPackets::sacn(u + 1, 1, levels, cid, "Pult", 100, false);
            p.sourceIP = "10.0.0." + std::to_string(1 + u % 7);
        } else {
            p.data = qv::DMXPackets::artDmx(u, 1, levels);
            p.sourceIP = "10.0.1." + std::to_string(1 + u % 7);
        }
        packets.push_back(std::move(p));
    }
    return packets;
}

void feed(qv::PacketAccumulator& acc, const UDPPacket& p) {
    if (p.data[0] == 'A') acc.handleArtNet(p);
    else acc.handleSACN(p);
}

void PacketAccumulatorProducers(benchmark::State& state) {
    const double seconds = std::getenv("QV_BENCH_SECONDS") ? std::atof(std::getenv("QV_BENCH_SECONDS")) : 10.0;
    constexpr int threads = 4;
    constexpr double perThread = 12'500;
    const auto packets = lightingDatagrams(1000);
    for (auto _ : state) {
        qv::PacketAccumulator acc;
        std::atomic<std::int64_t> sent{0}, late{0};
        std::atomic<double> cpu{0};
        std::vector<std::thread> producers;
        for (int t = 0; t < threads; ++t)
            producers.emplace_back([&, t] {
                const auto start = std::chrono::steady_clock::now();
                const auto total = static_cast<std::int64_t>(perThread * seconds);
                std::int64_t n = 0, missed = 0;
                std::size_t next = static_cast<std::size_t>(t) * 250;
                // Receivers read in bursts: 25 datagrams every 2 ms per thread. The CPU time is
                // taken around each burst so that reading the clock does not swamp the result.
                constexpr int burst = 25;
                while (n < total) {
                    const auto due = start + std::chrono::nanoseconds(static_cast<std::int64_t>(n * 1e9 / perThread));
                    const auto now = std::chrono::steady_clock::now();
                    if (now < due) std::this_thread::sleep_until(due);
                    else if (now - due > std::chrono::milliseconds(50)) missed += burst;
                    const double before = threadCPUSeconds();
                    for (int b = 0; b < burst && n < total; ++b, ++n) {
                        feed(acc, packets[next]);
                        next = (next + 1) % packets.size();
                    }
                    cpu.fetch_add(threadCPUSeconds() - before);
                }
                sent += n;
                late += missed;
            });
        for (auto& p : producers) p.join();
        const double perDatagram = cpu.load() / static_cast<double>(sent.load());
        state.counters["ns_per_datagram"] = perDatagram * 1e9;
        state.counters["lock_wait_ns_per_datagram"] =
            static_cast<double>(acc.lockWait().count()) / static_cast<double>(sent.load());
        state.counters["late"] = static_cast<double>(late.load());
        state.counters["refused"] = static_cast<double>(acc.dropped());
        state.counters["core_share_at_44k_pct"] = perDatagram * 44'000 * 100;
        state.SetItemsProcessed(sent.load());
    }
}
BENCHMARK(PacketAccumulatorProducers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 1,000 universes, 100 nodes and 50 MA-Net stations collected.
void fill(qv::PacketAccumulator& acc) {
    for (const auto& p : lightingDatagrams(1000)) feed(acc, p);
    const std::array<std::uint8_t, 6> mac{2, 0, 0, 0, 0, 1};
    const int universes[] = {1, 2, 3, 4};
    for (int n = 0; n < 100; ++n) {
        UDPPacket p;
        p.sourceIP = "10.1.0." + std::to_string(n + 1);
        p.data = qv::ArtNet::pollReplyPacket(p.sourceIP, mac, "Node", "Node lang", 0, n % 16, universes, 1);
        p.time = std::chrono::system_clock::now();
        acc.handleArtNet(p);
    }
    const auto ma = qv::MASimulator::ma2Packets(qv::MASimulator::stations().front(), qv::MASimulator::Config{});
    for (int s = 0; s < 50; ++s) {
        UDPPacket p;
        p.sourceIP = "10.2.0." + std::to_string(s + 1);
        p.data = ma.front();
        p.time = std::chrono::system_clock::now();
        acc.handleMANet(p, qv::MANet::Version::ma2);
    }
}

void PacketAccumulatorDrain(benchmark::State& state) {
    qv::PacketAccumulator acc;
    fill(acc);
    for (auto _ : state) {
        auto drained = acc.drain();
        auto stations = acc.drainMA();
        benchmark::DoNotOptimize(drained);
        benchmark::DoNotOptimize(stations);
    }
    state.SetLabel("1000 Universen, 100 Nodes, 50 Stationen");
}
BENCHMARK(PacketAccumulatorDrain)->Unit(benchmark::kMicrosecond);

void PacketRefresh(benchmark::State& state) {
    qv::NetworkMonitor monitor("bench.network.v1", {});
    for (auto _ : state) {
        state.PauseTiming();
        fill(monitor.accumulator());
        state.ResumeTiming();
        monitor.refreshPackets();
    }
    state.SetLabel("1000 Universen, 100 Nodes, 50 Stationen");
}
BENCHMARK(PacketRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
