// The minute log's hot paths: finishing one minute of 32 meters (30 samples each, the archive append
// included) and reading a year of one meter's minute rows back from the archive.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "bench/ArchiveBenchData.h"
#include "Quorvantis/energy/MinuteLog.h"

namespace {

constexpr std::int64_t benchFirstMinute = 29'495'520;  // 2026-01-30 00:00 UTC

std::filesystem::path benchArchiveFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

qv::MeterValues benchMeterValues(double base) {
    qv::MeterValues values;
    for (int address : qv::MinuteChannels::all) values[address] = base + address * 0.001;
    values[19068] = 1.0e6 + base;
    return values;
}

void BM_MinuteLogOneMinuteOf32Meters(benchmark::State& state) {
    const auto folder = benchArchiveFolder("qv-bench-minutelog");
    qv::EnergyArchive::shared().useFolder(folder);
    qv::MinuteLog log;
    std::vector<std::string> keys;
    for (int i = 0; i < 32; ++i) keys.push_back("meter:BENCH-" + std::to_string(i));
    const auto values = benchMeterValues(230.0);
    std::int64_t minute = benchFirstMinute;
    for (auto _ : state) {
        for (int s = 0; s < 30; ++s) {
            const auto at = qv::dateOfMinute(minute) + std::chrono::seconds(2 * s);
            for (const auto& key : keys) log.add(key, key, values, values.at(19068), at);
        }
        log.flush(++minute);
    }
    state.SetItemsProcessed(state.iterations() * 32);
    qv::EnergyArchive::shared().useFolder(std::nullopt);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MinuteLogOneMinuteOf32Meters)->Unit(benchmark::kMillisecond);

void BM_MinuteLogReadAYearOfOneMeter(benchmark::State& state) {
    const auto folder = benchArchiveFolder("qv-bench-minuteyear");
    qv::EnergyArchive::shared().useFolder(folder);
    const std::string key = "meter:BENCH-YEAR";
    const std::int64_t minutes = qvbench::archiveBenchYear;
    qvbench::writeArchiveBenchYear(folder, key);
    for (auto _ : state) {
        auto rows = qv::MinuteLog::shared().rows(key, qv::dateOfMinute(benchFirstMinute - minutes),
                                                 qv::dateOfMinute(benchFirstMinute));
        if (rows.size() != static_cast<std::size_t>(minutes)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * minutes);
    qv::EnergyArchive::shared().useFolder(std::nullopt);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MinuteLogReadAYearOfOneMeter)->Unit(benchmark::kMillisecond);

}  // namespace
