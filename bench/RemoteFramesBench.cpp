// The client's poll: every 0.5 s one state frame is decoded, with the payloads of the parts that
// changed and a header line for each unchanged part.
#include <benchmark/benchmark.h>

#include "Quorvantis/remote/RemoteFrames.h"

namespace {

std::string pollFrame(std::size_t changed, std::size_t payloadBytes) {
    std::vector<qv::RemoteFrames::Part> parts;
    for (std::size_t i = 0; i < 15; ++i) {
        std::optional<std::string> data;
        if (i < changed) data = std::string(payloadBytes, 'x');
        parts.push_back({"teil" + std::to_string(i), "0123abcd4567ef89", data});
    }
    return qv::RemoteFrames::encode(parts);
}

void BM_RemoteFramesDecode(benchmark::State& state) {
    const std::string frame = pollFrame(static_cast<std::size_t>(state.range(0)), 20'000);
    for (auto _ : state) benchmark::DoNotOptimize(qv::RemoteFrames::decode(frame));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_RemoteFramesDecode)->Arg(0)->Arg(3)->Arg(15);

}  // namespace
