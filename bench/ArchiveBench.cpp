// The energy archive's hot paths: 32 meters writing a whole day at one row per minute, and reading a
// year of one meter back (cold, through the archive reader; and as buckets of a quarter hour),
// beside reading the same rows from one plain CSV file with a simple parser. Rows per second.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyArchiveReader.h"
#include "bench/ArchiveBenchData.h"
#include "platform/AtomicFile.h"

namespace {

using qvbench::archiveBenchFirstMinute;
using qvbench::archiveBenchYear;

void BM_ArchiveWritesADayOf32Meters(benchmark::State& state) {
    const auto folder = qvbench::archiveBenchFolder("qv-bench-archiveday");
    auto& archive = qv::EnergyArchive::shared();
    archive.useTestFolder(folder);
    std::vector<std::string> keys;
    for (int i = 0; i < 32; ++i) keys.push_back("meter:BENCH-" + std::to_string(i));
    std::int64_t day = archiveBenchFirstMinute;
    for (auto _ : state) {
        for (std::int64_t t = day; t < day + 1440; ++t) {
            const auto row = qvbench::archiveBenchRow(t);
            for (const auto& key : keys) archive.append(key, key, row);
        }
        day += 1440;
    }
    state.SetItemsProcessed(state.iterations() * 1440 * 32);
    archive.useTestFolder(std::nullopt);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ArchiveWritesADayOf32Meters)->Unit(benchmark::kMillisecond)->Iterations(2);

struct YearFolder {
    std::filesystem::path folder = qvbench::archiveBenchFolder("qv-bench-archiveyear");
    std::string key = "meter:BENCH-YEAR";
    YearFolder() {
        qvbench::writeArchiveBenchYear(folder, key);
        qv::EnergyArchive::shared().useTestFolder(folder);
    }
    ~YearFolder() {
        qv::EnergyArchive::shared().useTestFolder(std::nullopt);
        std::filesystem::remove_all(folder);
    }
};

void BM_ArchiveReadsAYearOfOneMeter(benchmark::State& state) {
    YearFolder year;
    auto& reader = qv::EnergyArchiveReader::shared();
    for (auto _ : state) {
        reader.clear();  // every day from disk
        auto rows = qv::EnergyArchive::shared().read(year.key, qv::dateOfMinute(archiveBenchFirstMinute - archiveBenchYear),
                                                     qv::dateOfMinute(archiveBenchFirstMinute));
        if (rows.size() != static_cast<std::size_t>(archiveBenchYear)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * archiveBenchYear);
}
BENCHMARK(BM_ArchiveReadsAYearOfOneMeter)->Unit(benchmark::kMillisecond);

// Quarter-hour buckets of the year: the first pass reads every file, later passes come from the
// summary cache of closed days.
void BM_ArchiveBucketsAYearOfOneMeter(benchmark::State& state) {
    YearFolder year;
    auto& reader = qv::EnergyArchiveReader::shared();
    const bool cold = state.range(0) == 0;
    const auto from = qv::dateOfMinute(archiveBenchFirstMinute - archiveBenchYear);
    const auto to = qv::dateOfMinute(archiveBenchFirstMinute);
    const std::vector<std::int64_t> power{19026};
    if (!cold) reader.buckets({year.folder}, year.key, from, to, 900, power, "9999-12-31");
    for (auto _ : state) {
        if (cold) reader.clear();
        auto list = reader.buckets({year.folder}, year.key, from, to, 900, power, "9999-12-31");
        if (list.size() != static_cast<std::size_t>(archiveBenchYear / 15)) state.SkipWithError("buckets missing");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * archiveBenchYear);
    reader.clear();
}
BENCHMARK(BM_ArchiveBucketsAYearOfOneMeter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same rows as one CSV file ("t,n,e,v1,...,v22"), read whole and cut at commas with strtod.
void BM_PlainCSVReadsAYearOfOneMeter(benchmark::State& state) {
    const auto folder = qvbench::archiveBenchFolder("qv-bench-csvyear");
    std::filesystem::create_directories(folder);
    const auto file = folder / "jahr.csv";
    {
        std::ofstream out(file);
        for (std::int64_t t = archiveBenchFirstMinute - archiveBenchYear; t < archiveBenchFirstMinute; ++t) {
            const auto row = qvbench::archiveBenchRow(t);
            out << row.t << ',' << row.n << ',' << *row.e;
            for (const auto& [address, value] : row.v) out << ',' << value;
            out << '\n';
        }
    }
    for (auto _ : state) {
        const auto text = qv::readFile(file).value_or("");
        std::vector<qv::MinuteRow> rows;
        rows.reserve(static_cast<std::size_t>(archiveBenchYear));
        const char* p = text.c_str();
        const char* end = p + text.size();
        while (p < end) {
            qv::MinuteRow row;
            char* next = nullptr;
            row.t = std::strtoll(p, &next, 10);
            row.n = std::strtoll(next + 1, &next, 10);
            row.e = std::strtod(next + 1, &next);
            row.v.reserve(qv::MinuteChannels::all.size());
            for (int address : qv::MinuteChannels::all) row.v[address] = std::strtod(next + 1, &next);
            rows.push_back(std::move(row));
            p = next + 1;
        }
        if (rows.size() != static_cast<std::size_t>(archiveBenchYear)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * archiveBenchYear);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainCSVReadsAYearOfOneMeter)->Unit(benchmark::kMillisecond);

}  // namespace
