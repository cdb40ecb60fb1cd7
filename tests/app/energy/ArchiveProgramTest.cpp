// The running program keeps its energy archive: at start it reads "archiv.json", deletes its own
// day folders past the retention, leaves other date-named folders alone and writes its status file.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyArchive.h"
#include "platform/AtomicFile.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;

TEST(ArchiveProgram, StartUpHousekeepingKeepsTheRetentionAndWritesTheStatus) {
    qvtest::ProgramHome home;
    const auto data = home.root() / "data" / "Quorvantis";
    const auto archive = data / "Archiv";
    const auto today = qv::EnergyArchive::dayName(qv::minuteIndex(std::chrono::system_clock::now()));
    auto dayFile = [&](const std::string& day) {
        std::filesystem::create_directories(archive / day);
        std::ofstream(archive / day / "meter_A.txt")
            << qv::EnergyArchive::header("meter:A", "Bühne") << "1 1 - 230\n";
    };
    dayFile("2020-01-01");
    dayFile(today);
    std::filesystem::create_directories(archive / "2020-01-02");
    std::ofstream(archive / "2020-01-02" / "bild.jpg") << "JPEG";
    std::ofstream(data / "archiv.json")
        << R"({"enabled":true,"folder":"","maxDiskPercent":95,"maxMB":2000,"retentionDays":7})";

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    std::optional<nlohmann::json> status;
    const bool written = qvtest::waitFor(
        [&] {
            const auto text = qv::readFile(data / "archiv-status.json");
            if (!text) return false;
            status = nlohmann::json::parse(*text, nullptr, false);
            return status->is_object();
        },
        60s);
    ASSERT_TRUE(written) << program.output();
    EXPECT_EQ(status->at("deleted"), 1) << status->dump();
    EXPECT_EQ(status->at("days"), 1);
    EXPECT_EQ(status->at("oldest"), today);
    EXPECT_EQ(status->at("folder"), archive.string());
    EXPECT_EQ(status->at("config").at("retentionDays"), 7);
    EXPECT_FALSE(std::filesystem::exists(archive / "2020-01-01"));
    EXPECT_TRUE(std::filesystem::exists(archive / "2020-01-02" / "bild.jpg"));
    EXPECT_TRUE(std::filesystem::exists(archive / today / "meter_A.txt"));
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
