// sACN on the network monitor's receive path: every datagram on port 5568 goes through
// SACN::parse; a full universe (638 bytes) is the common case.

#include "NetCore/lighting/SACN.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// A data packet of 512 slots with a named source, as a console sends it.
Bytes fullUniverse() {
    Bytes b(638, 0);
    put16(b, 0, 0x0010);
    const char id[] = "ASC-E1.17";
    for (std::size_t i = 0; i < 9; ++i) b[4 + i] = static_cast<std::uint8_t>(id[i]);
    put16(b, 16, 0x7000 | 622);
    b[21] = 4;
    for (std::size_t i = 0; i < 16; ++i) b[22 + i] = static_cast<std::uint8_t>(0xA0 + i);
    put16(b, 38, 0x7000 | 600);
    b[43] = 2;
    const char name[] = "grandMA3 FOH Haupt";
    for (std::size_t i = 0; i + 1 < sizeof name; ++i) b[44 + i] = static_cast<std::uint8_t>(name[i]);
    b[108] = 100;
    b[111] = 42;
    put16(b, 113, 7);
    put16(b, 115, 0x7000 | 523);
    b[117] = 0x02;
    b[118] = 0xA1;
    put16(b, 121, 1);
    put16(b, 123, 513);
    for (std::size_t i = 0; i < 512; ++i) b[126 + i] = static_cast<std::uint8_t>(i * 7);
    return b;
}

void BM_SACNParseFullUniverse(benchmark::State& state) {
    const Bytes packet = fullUniverse();
    for (auto _ : state) {
        auto parsed = qv::SACN::parse(packet);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_SACNParseFullUniverse);

}  // namespace
