// The CSV export of minute values: the worked lines byte for byte, the name guard, the order of
// lines, the row limit, rows from a deployment's samples and the proposed file name.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyCSV.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/MinuteLog.h"

namespace {

using qv::EnergyCSV;
using qv::MinuteRow;

constexpr std::int64_t csvM0 = 1'768'467'600 / 60;  // 2026-01-15 09:00 UTC

const std::string csvHeader =
    "Zeit;Verteiler;U L1 [V];U L2 [V];U L3 [V];I L1 [A];I L2 [A];I L3 [A];I N [A];P L1 [W];P L2 [W];P L3 [W];"
    "P Σ [W];cos φ L1;cos φ L2;cos φ L3;f [Hz];THD U L1 [%];THD U L2 [%];THD U L3 [%];THD I L1 [%];THD I L2 [%];"
    "THD I L3 [%];Unsymmetrie U [%];Wirkenergie Zähler [kWh];Werte je Minute\r\n";

TEST(EnergyCSV, WorkedLinesByteForByte) {
    const auto file = EnergyCSV::make(
        {{"DC 1; Licht", {MinuteRow{csvM0, 30, {{19000, 229.54}, {19026, 12345.6}, {19044, 0.987}}, 1'234'567.0}}},
         {"=cmd|' /C calc'!A0", {MinuteRow{csvM0 + 1, 1, {{19026, -500.0}}, std::nullopt}}}},
        EnergyCSV::Zone::utc);
    EXPECT_EQ(file, "\xEF\xBB\xBF" + csvHeader +
                        "15.01.2026 09:00;\"DC 1; Licht\";229,5;;;;;;;;;;12346;0,987;;;;;;;;;;;1234,567;30\r\n"
                        "15.01.2026 09:01;'=cmd|' /C calc'!A0;;;;;;;;;;;-500;;;;;;;;;;;;;1\r\n");
    EXPECT_EQ(EnergyCSV::make({}, EnergyCSV::Zone::utc), "\xEF\xBB\xBF" + csvHeader);
}

TEST(EnergyCSV, NameCells) {
    const std::pair<const char*, const char*> cases[] = {
        {"+49 Rack", "'+49 Rack"},
        {"-DC 1", "'-DC 1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tDC", "'\tDC"},
        {"DC 1-2", "DC 1-2"},
        {"DC 1; Licht", "\"DC 1; Licht\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"Zeile\nzwei", "\"Zeile\nzwei\""},
        {"\rDC", "\"'\rDC\""},
    };
    for (const auto& [name, cell] : cases) EXPECT_EQ(EnergyCSV::field(name), cell) << name;
}

TEST(EnergyCSV, MinutesInOrderThenNamesAndTheRowLimit) {
    const auto file = EnergyCSV::make({{"B", {MinuteRow{csvM0 + 1, 1, {}, std::nullopt}, MinuteRow{csvM0, 2, {}, std::nan("")}}},
                                       {"A", {MinuteRow{csvM0, 3, {{19026, std::nan("")}}, std::nullopt}}}},
                                      EnergyCSV::Zone::utc);
    const auto body = file.substr(3 + csvHeader.size());
    EXPECT_EQ(body,
              "15.01.2026 09:00;A;;;;;;;;;;;;;;;;;;;;;;;;3\r\n"   // a mean that is no number: empty cell
              "15.01.2026 09:00;B;;;;;;;;;;;;;;;;;;;;;;;;2\r\n"
              "15.01.2026 09:01;B;;;;;;;;;;;;;;;;;;;;;;;;1\r\n");

    std::vector<MinuteRow> rows(EnergyCSV::rowLimit, MinuteRow{csvM0, 1, {}, std::nullopt});
    EXPECT_NO_THROW(EnergyCSV::make({{"X", rows}}, EnergyCSV::Zone::utc));
    try {
        EnergyCSV::make({{"X", rows}, {"Y", {MinuteRow{csvM0, 1, {}, std::nullopt}}}}, EnergyCSV::Zone::utc);
        ADD_FAILURE() << "400,001 rows were written";
    } catch (const qv::EnergySeriesError& e) {
        EXPECT_EQ(e.kind(), qv::EnergySeriesError::Kind::tooLarge);
    }
}

TEST(EnergyCSV, FileNameUsesTheLocalDate) {
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    // 2026-01-14 12:00 UTC is already 2026-01-15 in Kiritimati (UTC+14).
    const auto from = qv::Clock::WallTime(std::chrono::seconds(1'768'392'000));
    EXPECT_EQ(EnergyCSV::fileName("Bühne", from), "Minutenwerte Bühne 2026-01-15.csv");
    EXPECT_EQ(EnergyCSV::fileName("A/B:C \"x\"", from), "Minutenwerte A-B-C x 2026-01-15.csv");
    ::unsetenv("TZ");
    ::tzset();
}

struct CSVArchive : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        folder = std::filesystem::temp_directory_path() / ("qv-csv-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        qv::EnergyArchive::shared().useTestFolder(folder);
        qv::MinuteLog::shared().resetForTests();
    }
    void TearDown() override {
        qv::EnergyArchive::shared().useTestFolder(std::nullopt);
        std::filesystem::remove_all(folder);
        ::unsetenv("TZ");
        ::tzset();
    }
};

TEST_F(CSVArchive, ArchivedMinutesAndDeploymentSamples) {
    for (std::int64_t m = 0; m < 120; ++m)
        qv::EnergyArchive::shared().append("meter:A", "DC1", MinuteRow{csvM0 + m, 30, {{19026, 1000.0}}, std::nullopt});
    const auto from = qv::dateOfMinute(csvM0), to = qv::dateOfMinute(csvM0 + 120);
    const auto all = EnergyCSV::local(std::nullopt, from, to, std::nullopt);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 121);
    EXPECT_NE(all.find(";DC1;"), std::string::npos);  // the name from the day file's csvHeader
    EXPECT_THROW(EnergyCSV::local(std::nullopt, from, from, std::nullopt), qv::EnergySeriesError);

    qv::Deployment deployment{"D", "Test", from, to, {{"a", "Archiviert"}, {"b", "Nur Aufnahme"}}, {}};
    deployment.samples["b"] = {{from - std::chrono::seconds(60), {{19026, 1.0}}},
                               {from, {{19026, 2.0}, {19060, 5000.0}}},
                               {from + std::chrono::seconds(60), {{19068, 7000.0}, {19060, 1.0}}}};
    const auto file = EnergyCSV::local(std::nullopt, from, to, deployment);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1 + 120 + 2);
    EXPECT_NE(file.find("15.01.2026 09:00;Nur Aufnahme;;;;;;;;;;;2;;;;;;;;;;;;5,000;1\r\n"), std::string::npos);
    EXPECT_NE(file.find("15.01.2026 09:01;Nur Aufnahme;;;;;;;;;;;;;;;;;;;;;;;7,000;1\r\n"), std::string::npos);
    const auto only = EnergyCSV::local(std::vector<std::string>{"meter:B"}, from, to, deployment);
    EXPECT_EQ(only.find("Archiviert"), std::string::npos);
}

}  // namespace
