// The capture replays' reader: a classic pcap file of 100,000 MA-Net2 datagrams in Ethernet
// frames, parsed and every UDP datagram located (bench/capture-vs-tshark compares the whole
// intake with tshark).
#include "NetCore/capture/ClassicPcapFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void pcapBenchWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> pcapBenchFile(std::size_t records) {
    std::vector<std::uint8_t> file;
    for (std::uint32_t v : {0xa1b2c3d4u, 0x00040002u, 0u, 0u, 65535u, 1u}) pcapBenchWord(file, v);
    // Ethernet, IPv4 10.0.0.5 -> 236.4.0.4, UDP to 29999, 120 payload bytes.
    std::vector<std::uint8_t> frame{0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
                                    0x08, 0x00, 0x45, 0,    0,    0,    0,    0,    0,    0,    64,   17,
                                    0,    0,    10,   0,    0,    5,    236,  4,    0,    4,    0x75, 0x2e,
                                    0x75, 0x2f, 0,    0,    0,    0};
    frame.resize(frame.size() + 120, 0x11);
    for (std::size_t i = 0; i < records; ++i) {
        pcapBenchWord(file, std::uint32_t(1000 + i / 720));
        pcapBenchWord(file, std::uint32_t(i % 720 * 1000));
        pcapBenchWord(file, std::uint32_t(frame.size()));
        pcapBenchWord(file, std::uint32_t(frame.size()));
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

void BM_ClassicPcapDatagrams(benchmark::State& state) {
    const auto bytes = pcapBenchFile(100000);
    for (auto _ : state) {
        const auto file = qv::ClassicPcapFile::parse(bytes);
        std::size_t payload = 0;
        for (const auto& record : file->records)
            if (const auto udp = qv::ClassicPcapFile::udp(record, file->linkType)) payload += udp->payload.size();
        benchmark::DoNotOptimize(payload);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClassicPcapDatagrams)->Unit(benchmark::kMillisecond);

}  // namespace
