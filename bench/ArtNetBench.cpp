// The network monitor hands every datagram on port 6454 to the Art-Net parser on its receive
// thread; a busy show network carries thousands of full-universe ArtDmx packets per second.

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void ArtNetParseDmx(benchmark::State& state) {
    std::vector<std::uint8_t> levels(512);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> packet = qv::DMXPackets::artDmx(0x0123, 1, levels);  // 530 bytes
    for (auto _ : state) {
        auto result = qv::ArtNet::parse(packet);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel("530-Byte-ArtDmx");
}
BENCHMARK(ArtNetParseDmx);

}  // namespace
