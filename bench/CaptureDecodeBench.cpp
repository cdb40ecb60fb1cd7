// The per-frame work of a capture: the UDP header probe that prefilters run on every frame, and
// the decoder that runs on every frame that passes.
#include "NetCore/capture/PacketCapture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Ethernet + IPv4 + UDP from 10.0.0.5:6454 to 10.255.255.255:6454 with an ArtDmx-sized payload.
Bytes artNetFrame() {
    Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C, 0x08, 0x00};
    const std::size_t payload = 530;
    const std::size_t total = 20 + 8 + payload;
    const Bytes ip{0x45, 0, static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total), 0, 0, 0, 0,
                   64, 17, 0, 0, 10, 0, 0, 5, 10, 255, 255, 255};
    const Bytes udp{0x19, 0x36, 0x19, 0x36, static_cast<std::uint8_t>((8 + payload) >> 8),
                    static_cast<std::uint8_t>(8 + payload), 0, 0};
    f.insert(f.end(), ip.begin(), ip.end());
    f.insert(f.end(), udp.begin(), udp.end());
    f.resize(f.size() + payload, 0x5A);
    return f;
}

// A tagged ARP request (VLAN 20).
Bytes taggedArpFrame() {
    return Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C, 0x81, 0x00, 0x00, 0x14,
                 0x08, 0x06, 0, 1, 8, 0, 6, 4, 0, 1, 0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C, 10, 20, 0, 5,
                 0, 0, 0, 0, 0, 0, 10, 20, 0, 9};
}

void BM_CaptureUdpHeaderProbe(benchmark::State& state) {
    const Bytes frame = artNetFrame();
    for (auto _ : state) benchmark::DoNotOptimize(qv::PacketCapture::udpHeader(frame, 1));
}
BENCHMARK(BM_CaptureUdpHeaderProbe);

void BM_CaptureParseArtNet(benchmark::State& state) {
    const Bytes frame = artNetFrame();
    for (auto _ : state) benchmark::DoNotOptimize(qv::PacketCapture::parse(frame, 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_CaptureParseArtNet);

void BM_CaptureParseTaggedArp(benchmark::State& state) {
    const Bytes frame = taggedArpFrame();
    for (auto _ : state) benchmark::DoNotOptimize(qv::PacketCapture::parse(frame, 1));
}
BENCHMARK(BM_CaptureParseTaggedArp);

}  // namespace
