#include "platform/SerialQueue.h"

#include <benchmark/benchmark.h>

static void BM_SerialQueueSyncRoundTrip(benchmark::State& state) {
    qv::SerialQueue queue("bench.serial");
    int counter = 0;
    for (auto _ : state) queue.sync([&] { ++counter; });
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SerialQueueSyncRoundTrip);
