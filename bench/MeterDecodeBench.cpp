// Meter decoding in the poll loop: a Janitza main block with the extended blocks and derived
// ratios, and one read of a foreign meter through its profile (plan, decode, completion).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfiles.h"
#include "core/profiles/ProfileReader.h"

namespace {

std::vector<std::uint16_t> floatBlock(int registers, float first) {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < registers / 2; ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(first + 0.5f * static_cast<float>(i));
        words.push_back(static_cast<std::uint16_t>(bits >> 16));
        words.push_back(static_cast<std::uint16_t>(bits));
    }
    return words;
}

// Answers every read at once with plausible float words; no I/O.
class MemoryMeter final : public qv::ModbusTransport {
public:
    std::vector<std::uint16_t> readRegisters(std::uint8_t, std::uint16_t, std::uint16_t count) override {
        return {words_.begin(), words_.begin() + std::min<std::size_t>(count, words_.size())};
    }
    void writeSingleRegister(std::uint16_t, std::uint16_t) override {}
    void close() override {}

private:
    std::vector<std::uint16_t> words_ = floatBlock(126, 230.0f);
};

}  // namespace

static void BM_JanitzaMainBlockDecode(benchmark::State& state) {
    const auto words = floatBlock(qv::JanitzaRegisterMap::registerCount, 230.0f);
    for (auto _ : state) {
        qv::MeterValues values = qv::JanitzaRegisterMap::decode(words);
        qv::JanitzaRegisterMap::addDerived(values);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_JanitzaMainBlockDecode);

static void BM_JanitzaPollWithExtendedBlocks(benchmark::State& state) {
    const auto main = floatBlock(qv::JanitzaRegisterMap::registerCount, 230.0f);
    std::vector<std::vector<std::uint16_t>> blocks;
    for (const auto& [start, count] : qv::JanitzaRegisterMap::extendedBlocks) blocks.push_back(floatBlock(count, 1.0f));
    for (auto _ : state) {
        qv::MeterValues values = qv::JanitzaRegisterMap::decode(main);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            values.merge(qv::JanitzaRegisterMap::decodeBlock(blocks[i], qv::JanitzaRegisterMap::extendedBlocks[i].first));
        qv::JanitzaRegisterMap::addDerived(values);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_JanitzaPollWithExtendedBlocks);

static void BM_ProfileReadDecode(benchmark::State& state) {
    // Argument: index of a generic built-in profile (3 = Eastron SDM630, 7 = Schneider, 9 = EM24).
    const qv::DeviceProfile profile = qv::DeviceProfiles::builtIn().at(static_cast<std::size_t>(state.range(0)));
    MemoryMeter meter;
    for (auto _ : state) benchmark::DoNotOptimize(qv::ProfileReader::read(profile, meter));
    state.SetLabel(profile.id);
}
BENCHMARK(BM_ProfileReadDecode)->Arg(3)->Arg(7)->Arg(9);
