// MA-Net on the network monitor's receive path: every announcement is decoded and its texts
// extracted (minimum length 4), and every MA-Net2 DMX datagram is decoded.

#include "NetCore/lighting/MANet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void putText(Bytes& b, std::size_t at, std::string_view text) {
    for (char c : text) b[at++] = static_cast<std::uint8_t>(c);
}

// MA-Net2 full announcement of a console in a session.
Bytes ma2Full() {
    Bytes b(128, 0);
    b[4] = 1;
    b[7] = 0x08;
    b[8] = 0xB0;
    b[11] = 2;
    b[12] = 0x80;
    b[35] = 1;
    const std::uint8_t master[] = {0xC0, 0xA8, 0x00, 0x69};
    for (std::size_t i = 0; i < 4; ++i) b[28 + i] = master[i];
    const std::uint8_t version[] = {0x0B, 0x3F, 0x09, 0x03};
    for (std::size_t i = 0; i < 4; ++i) b[64 + i] = version[i];
    putText(b, 69, "Oberbeleuchter-Main");
    const std::uint8_t mac[] = {0xE4, 0x4F, 0x29, 0x01, 0xE7, 0x98};
    for (std::size_t i = 0; i < 6; ++i) b[100 + i] = mac[i];
    b[116] = b[117] = b[118] = 0xFF;
    return b;
}

// MA-Net3 detailed announcement with session, show file, name and MAC.
Bytes ma3Detailed() {
    Bytes b(240, 0);
    b[0] = 'B';
    b[1] = 'S';
    b[2] = 8;
    b[14] = 20;
    for (std::size_t i = 0; i < 8; ++i) b[28 + i] = static_cast<std::uint8_t>(0x10 + i);
    b[40] = 0x5B;
    b[41] = 0x3C;
    b[42] = 2;
    b[43] = 2;
    putText(b, 56, "FOH Session");
    putText(b, 120, "Tour_2026_v3");
    putText(b, 184, "grandMA3 full-size FOH");
    b[229] = 1;
    return b;
}

// Two universes, one with all 512 channels set one by one, one with a single group level.
Bytes ma2DMX() {
    Bytes tree{0x01, 0xFF};
    for (int j = 0; j < 8; ++j) {
        tree.push_back(0xFF);
        for (int k = 0; k < 8; ++k) {
            tree.push_back(0xFF);
            for (int l = 0; l < 8; ++l) tree.push_back(static_cast<std::uint8_t>(j * 64 + k * 8 + l));
        }
    }
    Bytes b(60, 0);
    b[7] = 0x08;
    b[56] = 0x03;
    for (const Bytes& block : {tree, Bytes{0x01, 0x01, 0x01, 0x00, 0x7F}}) {
        b.push_back(static_cast<std::uint8_t>(block.size()));
        b.push_back(static_cast<std::uint8_t>(block.size() >> 8));
        b.insert(b.end(), block.begin(), block.end());
    }
    return b;
}

void BM_MANetParseAnnounceMA2(benchmark::State& state) {
    const Bytes packet = ma2Full();
    for (auto _ : state) {
        auto a = qv::MANet::parseAnnounce(packet, qv::MANet::Version::ma2);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MANetParseAnnounceMA2);

void BM_MANetParseAnnounceMA3(benchmark::State& state) {
    const Bytes packet = ma3Detailed();
    for (auto _ : state) {
        auto a = qv::MANet::parseAnnounce(packet, qv::MANet::Version::ma3);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MANetParseAnnounceMA3);

void BM_MANetStrings(benchmark::State& state) {
    const Bytes packet = ma3Detailed();
    for (auto _ : state) {
        auto texts = qv::MANet::strings(packet, 4);
        benchmark::DoNotOptimize(texts);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_MANetStrings);

void BM_MANetVersions(benchmark::State& state) {
    const std::vector<std::string> withVersion = {"grandMA3 full-size FOH", "Version 2.2.60.91 (Build 1234)"};
    for (auto _ : state) {
        auto v = qv::MANet::versions(withVersion);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * withVersion.size()));
}
BENCHMARK(BM_MANetVersions);

void BM_MANetMA2DMX(benchmark::State& state) {
    const Bytes packet = ma2DMX();
    for (auto _ : state) {
        auto u = qv::MANet::ma2DMX(packet);
        benchmark::DoNotOptimize(u);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MANetMA2DMX);

}  // namespace
