// The real program from outside: "--selftest-energie" passes in its sandbox and leaves neither a
// temporary folder nor a changed setting behind; the test server answers the load profile over its
// socket from archived day files, and refuses long ranges to callers without login.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../web/TestServerProgram.h"
#include "Quorvantis/energy/EnergyArchive.h"
#include "support/ProgramProcess.h"

namespace {

using namespace std::chrono_literals;

std::string energyFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EnergyProgram, SelfTestPassesAndLeavesNothingBehind) {
    qvtest::ProgramHome home;
    const auto tmp = home.root() / "tmp";
    std::filesystem::create_directories(tmp);
    const auto settingsBefore = energyFileText(home.settingsFile());

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "TMPDIR=" + tmp.string()},
                                   {"--selftest-energie"});
    const bool ended = qvtest::waitFor([&] { return !program.running(); }, 120s);
    ASSERT_TRUE(ended) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 1s), std::optional<int>(0)) << program.output();
    const auto output = program.output();
    EXPECT_EQ(output.find("FEHL "), std::string::npos) << output;
    EXPECT_NE(output.find("OK   Lastgang je (Ebene, von, bis) 60 s zwischengespeichert"), std::string::npos);
    EXPECT_EQ(output.substr(output.size() - 9), "ALLES OK\n");

    // The suite's archive folder and the sandbox copy are gone; the user's settings ("limits.v1"
    // among them) are exactly as before.
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << std::filesystem::directory_iterator(tmp)->path();
    EXPECT_EQ(energyFileText(home.settingsFile()), settingsBefore);
}

// The program inherits the test's time zone: UTC makes yesterday a UTC day (an archive day).
struct EnergyProgramUTC {
    EnergyProgramUTC() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~EnergyProgramUTC() {
        ::unsetenv("TZ");
        ::tzset();
    }
};

TEST(EnergyProgram, LoadProfileOverTheSocket) {
    EnergyProgramUTC utc;
    qvtest::TestServerProgram server(qvtest::TestServerProgram::webSettings({{"pin", "2468"}, {"enabled", true}}));
    ASSERT_TRUE(server.started()) << server.output();

    const auto now = std::chrono::system_clock::now();
    const auto todayMinute = qv::minuteIndex(now) / 1440 * 1440;
    const auto yesterday = todayMinute - 1440;
    const auto folder = std::filesystem::path(server.dataFolder()) / "Archiv" / qv::EnergyArchive::dayName(yesterday);
    std::filesystem::create_directories(folder);
    std::string text = qv::EnergyArchive::header("meter:H", "Halle");
    for (std::int64_t m = 0; m < 120; ++m)
        text += qv::EnergyArchive::line(qv::MinuteRow{yesterday + m, 30, {{19026, 5000.0}}, std::nullopt}) + "\n";
    std::ofstream(folder / qv::EnergyArchive::fileName("meter:H"), std::ios::binary) << text;

    const auto answer = server.get("/api/lastgang?tag=gestern&ebene=verteiler");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto json = nlohmann::json::parse(answer.body);
    EXPECT_EQ(json["ebene"], "verteiler");
    EXPECT_EQ(json["schritt"], 900);
    EXPECT_EQ(json["verteilerListe"], nlohmann::json({"Halle"}));
    ASSERT_EQ(json["reihen"].size(), 1u);
    EXPECT_EQ(json["reihen"][0]["name"], "Halle");
    ASSERT_EQ(json["reihen"][0]["werte"].size(), 96u);
    EXPECT_EQ(json["reihen"][0]["werte"][0]["kw"], 5.0);
    EXPECT_EQ(json["reihen"][0]["werte"][8]["luecke"], true);  // no minutes after 02:00
    EXPECT_EQ(answer.body.find("meter:"), std::string::npos);

    const auto week = server.get("/api/lastgang?von=" + std::to_string((todayMinute - 7 * 1440) * 60));
    EXPECT_EQ(week.status, 401);
    EXPECT_EQ(week.body,
              R"j({"error":"Ohne Anmeldung nur Heute und Gestern – längere Zeiträume nach Anmeldung (PIN)","login":true,"pinSet":true})j");
    EXPECT_EQ(server.get("/api/lastgang?von=0&bis=99999999999").status, 400);
}

}  // namespace
