// The stored format of the energy archive and the archive's own append/read path.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <span>

#include "Quorvantis/energy/EnergyArchive.h"
#include "core/identity/TrustText.h"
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
    // The torn line is closed by a line feed, the file is only ever appended to, and the new row
    // stands on a line of its own.
    const auto text = qv::readFile(file).value();
    const auto torn = std::to_string(jan30 + 1) + " 30 11 229\n";
    const auto next = EnergyArchive::line(MinuteRow{jan30 + 2, 30, {{19000, 231.0}}, 12.0}) + "\n";
    EXPECT_NE(text.find("\n" + torn + next), std::string::npos) << text;
    const auto rows = archive.read("meter:A", qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 5));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (MinuteRow{jan30 + 2, 30, {{19000, 231.0}}, 12.0}));

    // A file that lost part of its header: the row still gets a line of its own.
    std::ofstream(folder.path / "2026-01-30" / "meter_B.txt") << "# Quorvantis Minu";
    archive.append("meter:B", "B", MinuteRow{jan30, 1, {}, {}});
    const auto b = EnergyArchive::parse(qv::readFile(folder.path / "2026-01-30" / "meter_B.txt").value());
    ASSERT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.rows[0].t, jan30);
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

namespace {

std::string sha256OfText(const std::string& text) {
    return qv::sha256HexOf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The column line as the format gives it, written out once here rather than built from the code.
const std::string dayFileColumnLine =
    "# t n e 19000 19002 19004 19012 19014 19016 19018 19020 19022 19024 19026 19044 19046 19048 19050 19110 19112 "
    "19114 19116 19118 19120 90000\n";

}  // namespace

TEST(EnergyArchiveFiles, WorkedExamplesGiveTheFilesByteForByte) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    // The reading example: key "rack:00:11", name "Rack 1", the row 5, 2, no energy, 230 V on L1.
    archive.append("rack:00:11", "Rack 1", MinuteRow{5, 2, {{19000, 230.0}}, std::nullopt});
    const std::string dashes21 = " - - - - - - - - - - - - - - - - - - - - -";
    const std::string rackFile =
        "# Quorvantis Minutenwerte 1\track:00:11\tRack 1\n" + dayFileColumnLine + "5 2 - 230" + dashes21 + "\n";
    EXPECT_EQ(sha256OfText(qv::readFile(folder.path / "1970-01-01" / "rack_00-11.txt").value_or("")),
              sha256OfText(rackFile));

    // Two rows of one key and day: the first makes folder, header and one row, the second one line.
    // The numbers take the examples of the number format (230.0, 0.5, 12.3456, 1234.56, 9.99996).
    const std::string key = "meter:6F1C0D2E-0000-4000-8000-000000000001";
    archive.append(key, "Bühne\tlinks", MinuteRow{jan30, 30, {{19000, 230.0}, {19012, 12.3456}, {19026, 1234.56}}, 9.99996});
    archive.append(key, "Bühne\tlinks", MinuteRow{jan30 + 1, 29, {{19044, 0.5}, {90000, -0.00001}}, 1000.0});
    const std::string meterFile = "# Quorvantis Minutenwerte 1\t" + key + "\tBühne links\n" + dayFileColumnLine +
                                  "29495520 30 10 230 - - 12.346 - - - - - - 1234.6 - - - - - - - - - - -\n"
                                  "29495521 29 1000 - - - - - - - - - - - 0.5 - - - - - - - - - -0\n";
    const auto written = qv::readFile(folder.path / "2026-01-30" / ("meter_6F1C0D2E-0000-4000-8000-000000000001.txt"));
    EXPECT_EQ(sha256OfText(written.value_or("")), sha256OfText(meterFile)) << written.value_or("");
    EXPECT_EQ(qv::readFile(folder.path / "namen.json"),
              R"({"meter:6F1C0D2E-0000-4000-8000-000000000001":"Bühne\tlinks","rack:00:11":"Rack 1"})");
}

TEST(EnergyArchiveFiles, KeysThatWouldBreakALineAreRefused) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    for (const std::string& key : {std::string("rack:00\t11"), std::string("rack:00\n11"), std::string("rack:00\r11"),
                                  std::string("rack:00\0" "11", 10), std::string()}) {
        archive.append(key, "Rack", MinuteRow{jan30, 1, {{19000, 230.0}}, {}});
        EXPECT_FALSE(EnergyArchive::acceptsKey(key));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path / "2026-01-30"));
    EXPECT_TRUE(archive.names().empty());
    EXPECT_TRUE(EnergyArchive::acceptsKey("rack:00:11"));
}

TEST(EnergyArchiveFiles, ACounterLeapBeyondPlausibilityIsStoredAsAbsent) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    const struct {
        std::int64_t t;
        double e;
        bool kept;
    } readings[] = {
        {jan30, 1000.0, true},
        {jan30 + 1, 1100.0, true},          // 6 kW
        {jan30 + 2, 4.0e9, false},          // a misread register
        {jan30 + 3, 1200.0, true},          // against the last good reading, not the misread one
        {jan30 + 4, 1200.0 + 16'000, true}, // 960 kW: large but possible
        {jan30 + 5, 17'200 + 17'000, false},// 1.02 MW in one minute
        {jan30 + 65, 17'200 + 900'000, true},  // an hour later: 900 kWh in 61 minutes
    };
    for (const auto& r : readings) archive.append("meter:A", "A", MinuteRow{r.t, 30, {}, r.e});
    const auto rows = archive.read("meter:A", qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 100));
    ASSERT_EQ(rows.size(), std::size(readings));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].e.has_value(), readings[i].kept) << i;
        if (readings[i].kept) {
            EXPECT_EQ(*rows[i].e, readings[i].e) << i;
        }
    }
}

TEST(EnergyArchiveFiles, ALongRangeReadKeepsItsLastEightHundredDays) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    archive.append("meter:A", "A", MinuteRow{jan30 - 900 * 1440, 1, {}, {}});
    archive.append("meter:A", "A", MinuteRow{jan30 - 799 * 1440, 1, {}, {}});
    archive.append("meter:A", "A", MinuteRow{jan30, 1, {}, {}});
    const auto rows = archive.read("meter:A", qv::dateOfMinute(jan30 - 1000 * 1440), qv::dateOfMinute(jan30 + 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].t, jan30 - 799 * 1440);
    EXPECT_EQ(archive.keys(qv::dateOfMinute(jan30 - 5000 * 1440), qv::dateOfMinute(jan30)),
              std::vector<std::string>{"meter:A"});
}

TEST(EnergyArchiveFiles, ReadingBackAcrossMidnightFollowsUTCInEveryTimeZone) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    for (const char* zone : {"UTC", "Europe/Berlin", "Pacific/Kiritimati"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        ArchiveFolder folder;
        auto& archive = EnergyArchive::shared();
        for (std::int64_t t = jan30 - 30; t < jan30 + 30; ++t)
            archive.append("rack:00:11", "Rack 1", MinuteRow{t, 30, {{19026, static_cast<double>(t - jan30)}}, {}});
        std::vector<std::string> days;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            if (entry.is_directory()) days.push_back(entry.path().filename().string());
        std::sort(days.begin(), days.end());
        EXPECT_EQ(days, (std::vector<std::string>{"2026-01-29", "2026-01-30"})) << zone;
        const auto rows = archive.read("rack:00:11", qv::dateOfMinute(jan30 - 20), qv::dateOfMinute(jan30 + 20));
        ASSERT_EQ(rows.size(), 40u) << zone;
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].t, jan30 - 20 + static_cast<std::int64_t>(i));
        EXPECT_EQ(EnergyArchive::days(qv::dateOfMinute(jan30 - 1), qv::dateOfMinute(jan30)),
                  (std::vector<std::string>{"2026-01-29", "2026-01-30"}))
            << zone;
    }
    if (previous) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(EnergyArchiveFiles, KeysFoundOnlyInDayFilesGiveTheirHeaderNames) {
    ArchiveFolder folder;
    auto& archive = EnergyArchive::shared();
    archive.append("meter:A", "A", MinuteRow{jan30, 1, {}, {}});
    // A day file another installation wrote: its key is in no name map yet.
    std::filesystem::create_directories(folder.path / "2026-01-31");
    std::ofstream(folder.path / "2026-01-31" / "rack_00-11.txt") << EnergyArchive::header("rack:00:11", "Rack Süd");
    EXPECT_FALSE(archive.name("rack:00:11"));
    EXPECT_EQ(archive.keys(qv::dateOfMinute(jan30), qv::dateOfMinute(jan30 + 2 * 1440)),
              (std::vector<std::string>{"meter:A", "rack:00:11"}));
    EXPECT_EQ(archive.name("rack:00:11"), "Rack Süd");
    EXPECT_NE(qv::readFile(folder.path / "namen.json").value_or("").find(R"("rack:00:11":"Rack Süd")"), std::string::npos);
}
