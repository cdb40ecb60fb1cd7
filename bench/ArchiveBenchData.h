#pragma once
// Archive folders for the benchmarks: a fresh folder, and a year of one meter's minute rows written
// as the archive writes them (one day file per UTC day, all 22 channels and the counter).
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"

namespace qvbench {

inline constexpr std::int64_t archiveBenchFirstMinute = 29'495'520;  // 2026-01-30 00:00 UTC
inline constexpr std::int64_t archiveBenchYear = 365 * 1440;

inline std::filesystem::path archiveBenchFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

inline qv::MinuteRow archiveBenchRow(std::int64_t t) {
    qv::MinuteRow row{t, 30, {}, 1.0e6 + static_cast<double>(t % 100000)};
    for (int address : qv::MinuteChannels::all) row.v[address] = 230.0 + address * 0.001;
    return row;
}

// The year before archiveBenchFirstMinute, one day file at a time.
inline void writeArchiveBenchYear(const std::filesystem::path& folder, const std::string& key) {
    std::string day, text;
    auto writeDay = [&] {
        if (day.empty()) return;
        std::filesystem::create_directories(folder / day);
        std::ofstream(folder / day / qv::EnergyArchive::fileName(key)) << text;
    };
    for (std::int64_t t = archiveBenchFirstMinute - archiveBenchYear; t < archiveBenchFirstMinute; ++t) {
        const auto name = qv::EnergyArchive::dayName(t);
        if (name != day) {
            writeDay();
            day = name;
            text = qv::EnergyArchive::header(key, "Jahr");
        }
        text += qv::EnergyArchive::line(archiveBenchRow(t)) + "\n";
    }
    writeDay();
}

}  // namespace qvbench
