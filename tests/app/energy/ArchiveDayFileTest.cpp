// The stored format of the energy archive and the archive's own append/read path.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

#include "Quorvantis/energy/EnergyArchive.h"
#include "platform/AtomicFile.h"
#include "support/ReadOnlyFolder.h"

namespace {

using qv::EnergyArchive;
using qv::MinuteRow;

struct ArchiveFolder {
    std::filesystem::path path;
    ArchiveFolder() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() / ("qv-archive-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        EnergyArchive::shared().useFolder(path);
    }
    ~ArchiveFolder() {
        EnergyArchive::shared().useFolder(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

constexpr std::int64_t jan30 = 29'495'520;  // 2026-01-30 00:00 UTC

}  // namespace

TEST(ArchiveDayFile, NumbersKeepTheirMagnitudeClassAndTrimZeros) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{230.0, "230"}, {0.5, "0.5"}, {12.3456, "12.346"}, {1234.56, "1234.6"}, {9.99996, "10"},
                 {0.0, "0"},     {-0.00001, "-0"}, {10.0, "10"},   {1000.0, "1000"},    {0.00004, "0"},
                 {std::numeric_limits<double>::quiet_NaN(), "-"}, {-std::numeric_limits<double>::infinity(), "-"}};
    for (const auto& c : cases) EXPECT_EQ(EnergyArchive::number(c.value), c.text) << c.value;
}

TEST(ArchiveDayFile, FileNamesAndDayNames) {
    EXPECT_EQ(EnergyArchive::fileName("rack:00:11"), "rack_00-11.txt");
    EXPECT_EQ(EnergyArchive::fileName("meter:6F1C0D2E-0000-4000-8000-000000000001"),
              "meter_6F1C0D2E-0000-4000-8000-000000000001.txt");
    EXPECT_EQ(EnergyArchive::fileName("rack:../x/y"), "rack_--x-y.txt");  // never leaves the day folder
    EXPECT_EQ(EnergyArchive::dayName(jan30), "2026-01-30");
    EXPECT_EQ(EnergyArchive::dayName(jan30 - 1), "2026-01-29");
    EXPECT_EQ(EnergyArchive::dayName(-1), "1969-12-31");
    EXPECT_EQ(EnergyArchive::daysOfMinutes(jan30 - 1, jan30), (std::vector<std::string>{"2026-01-29", "2026-01-30"}));
    EXPECT_EQ(EnergyArchive::daysOfMinutes(0, 1440LL * 5000).size(), 4000u);
    // The far ends of the index give a day name and a bounded list, never an overflow.
    EXPECT_FALSE(EnergyArchive::dayName(std::numeric_limits<std::int64_t>::max()).empty());
    EXPECT_EQ(EnergyArchive::daysOfMinutes(std::numeric_limits<std::int64_t>::max() - 10,
                                           std::numeric_limits<std::int64_t>::max()).size(), 1u);
}

TEST(ArchiveDayFile, HeaderAndRowsReadBackByTheFilesOwnColumns) {
    const auto text = EnergyArchive::header("rack:00:11", "Rack 1") + "5 2 - 230 -\n";
    const auto parsed = EnergyArchive::parse(text);
    EXPECT_EQ(parsed.key, "rack:00:11");
    EXPECT_EQ(parsed.name, "Rack 1");
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0], (MinuteRow{5, 2, {{19000, 230.0}}, std::nullopt}));

    // Tabs and line feeds in the name become blanks; an empty name stays empty.
    EXPECT_EQ(EnergyArchive::parse(EnergyArchive::header("k", "A\tB\nC")).name, "A B C");
    EXPECT_EQ(EnergyArchive::parse(EnergyArchive::header("k", "")).name, "");

    // A file of an older version with other columns; broken rows are skipped, the rest reads.
    const auto older = EnergyArchive::parse("# t n e 19026 19000\n7 30 1200.5 5000 nan\nx 1 2\n8\n9 30 - 4000 231\n");
    ASSERT_EQ(older.rows.size(), 2u);
    EXPECT_EQ(older.rows[0], (MinuteRow{7, 30, {{19026, 5000.0}}, 1200.5}));
    EXPECT_EQ(older.rows[1], (MinuteRow{9, 30, {{19026, 4000.0}, {19000, 231.0}}, std::nullopt}));
}

TEST(ArchiveDayFile, LineWritesAllColumnsInOrder) {
    MinuteRow row{jan30, 30, {{19000, 230.0}, {19026, 5400.26}, {90000, 0.42}}, 123456.7};
    const auto line = EnergyArchive::line(row);
    EXPECT_EQ(line, std::to_string(jan30) + " 30 123456.7 230 - - - - - - - - - 5400.3 - - - - - - - - - - 0.42");
    EXPECT_EQ(EnergyArchive::parse(EnergyArchive::header("k", "n") + line + "\n").rows.at(0).v.at(19026), 5400.3);
}

TEST(EnergyArchiveFiles, AppendsReadsAndNamesKeys) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    for (int i = 0; i < 120; ++i) archive.append("rack:00:11", "Rack 1", MinuteRow{jan30 - 60 + i, 30, {{19026, 100.0 + i}}, {}});
    // 60 minutes on each side of midnight: two day files, one header each.
    const auto day1 = qv::readFile(folder.path / "2026-01-29" / "rack_00-11.txt");
    ASSERT_TRUE(day1);
    EXPECT_EQ(day1->rfind("# Quorvantis Minutenwerte 1\track:00:11\tRack 1\n# t n e 19000 ", 0), 0u);
    const auto rows = archive.read("rack:00:11", qv::dateOfMinute(jan30 - 60), qv::dateOfMinute(jan30 + 60));
    ASSERT_EQ(rows.size(), 120u);
    EXPECT_EQ(rows.front().t, jan30 - 60);
    EXPECT_EQ(rows.back().t, jan30 + 59);
    // The end is exclusive.
    EXPECT_EQ(archive.read("rack:00:11", qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 10)).size(), 10u);
    EXPECT_EQ(archive.names().at("rack:00:11"), "Rack 1");
    EXPECT_EQ(qv::readFile(folder.path / "namen.json"), R"({"rack:00:11":"Rack 1"})");
    EXPECT_FALSE(archive.problem());
}

TEST(EnergyArchiveFiles, TornLastLineIsSkippedAndTheNextRowStartsOnItsOwnLine) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    archive.append("meter:A", "A", MinuteRow{jan30, 30, {{19000, 230.0}}, 10.0});
    const auto file = folder.path / "2026-01-30" / "meter_A.txt";
    {  // the power went while the next row was being written
        std::ofstream out(file, std::ios::app);
        out << (jan30 + 1) << " 30 11 229";
    }
    EXPECT_EQ(archive.read("meter:A", qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 5)).size(), 1u);
    archive.append("meter:A", "A", MinuteRow{jan30 + 2, 30, {{19000, 231.0}}, 12.0});
    const auto rows = archive.read("meter:A", qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 5));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (MinuteRow{jan30 + 2, 30, {{19000, 231.0}}, 12.0}));
    const auto text = qv::readFile(file).value();
    EXPECT_EQ(text.find(" 30 11 229"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');

    // A file that lost even its header starts over with one.
    std::ofstream(folder.path / "2026-01-30" / "meter_B.txt") << "# Quorvantis Minu";
    archive.append("meter:B", "B", MinuteRow{jan30, 1, {}, {}});
    EXPECT_EQ(EnergyArchive::parse(qv::readFile(folder.path / "2026-01-30" / "meter_B.txt").value()).key, "meter:B");
}

TEST(EnergyArchiveFiles, FailedWritesBecomeTheProblemText) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    archive.append("meter:A", "A", MinuteRow{jan30, 30, {}, {}});
    const auto run = qv::test::runWithFolderReadOnly(folder.path, [&] {
        archive.append("meter:A", "A", MinuteRow{jan30 + 1, 30, {}, {}});  // existing file
        const auto row = archive.problem().value_or("");
        archive.append("meter:B", "B", MinuteRow{jan30 + 1, 30, {}, {}});  // new file
        return row + "|" + archive.problem().value_or("");
    });
    if (!run.ready) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.output.rfind("Archiv: Zeile nicht geschrieben (", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("|Archiv: Datei nicht angelegt ("), std::string::npos) << run.output;
}
