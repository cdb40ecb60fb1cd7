// The archive reader: merging folders, buckets of whole past days from the summary cache, the row
// cache's byte budget, key discovery and dropping days.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyArchiveReader.h"

namespace {

using qv::EnergyArchive;
using qv::EnergyArchiveReader;
using qv::EnergyBucket;
using qv::MinuteRow;

constexpr std::int64_t readerJan30 = 29'495'520;  // 2026-01-30 00:00 UTC

// Archive folders of day files written as the archive writes them; the reader's caches start empty.
struct ReaderFolders {
    std::filesystem::path root;
    EnergyArchiveReader& reader = EnergyArchiveReader::shared();
    ReaderFolders() {
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("qv-reader-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root);
        reader.clear();
        reader.maxBytes = 50'000'000;
        reader.maxSummaryBytes = 50'000'000;
    }
    ~ReaderFolders() {
        reader.clear();
        reader.maxBytes = 50'000'000;
        reader.maxSummaryBytes = 50'000'000;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path folder(const std::string& name) const { return root / name; }
    // One row per minute of [from, to), two values each (power and L1 voltage).
    void write(const std::string& folderName, const std::string& key, std::int64_t from, std::int64_t to,
               double power = 1000.0) const {
        std::map<std::string, std::string> texts;
        for (std::int64_t t = from; t < to; ++t) {
            auto& text = texts[EnergyArchive::dayName(t)];
            if (text.empty()) text = EnergyArchive::header(key, "Name " + key);
            text += EnergyArchive::line(MinuteRow{t, 30, {{19000, 230.0}, {19026, power + static_cast<double>(t % 1440)}}, {}}) + "\n";
        }
        for (const auto& [day, text] : texts) {
            std::filesystem::create_directories(folder(folderName) / day);
            std::ofstream(folder(folderName) / day / EnergyArchive::fileName(key), std::ios::app) << text;
        }
    }
};

qv::Clock::WallTime minute(std::int64_t m) { return qv::dateOfMinute(m); }

}  // namespace

TEST(ArchiveReader, WholePastDaysComeFromTheSummaryCacheAndEqualOneBucketingOfTheRange) {
    ReaderFolders f;
    const std::int64_t first = readerJan30 - 3 * 1440;  // three whole days before 2026-01-30
    f.write("a", "meter:A1", first, readerJan30);
    const EnergyArchiveReader::Folders folders{f.folder("a")};
    const std::vector<std::int64_t> power{19026};

    const auto list = f.reader.buckets(folders, "meter:A1", minute(first), minute(readerJan30), 900, power, "2026-01-30");
    ASSERT_EQ(list.size(), 288u);
    for (const auto& bucket : list) {
        EXPECT_EQ(bucket.v.size(), 1u);
        EXPECT_TRUE(bucket.v.count(19026));
        EXPECT_EQ(bucket.minutes, 15);
    }
    const auto reads = f.reader.reads();
    EXPECT_EQ(f.reader.summaries(), 3u);
    EXPECT_EQ(f.reader.buckets(folders, "meter:A1", minute(first), minute(readerJan30), 900, power, "2026-01-30"), list);
    EXPECT_EQ(f.reader.reads(), reads);  // no file read the second time

    // A range cut on both ends: 13:00 of the first day to 19:00 of the third.
    const auto from = minute(first + 13 * 60), to = minute(first + 2 * 1440 + 19 * 60);
    const auto cut = f.reader.buckets(folders, "meter:A1", from, to, 900, std::nullopt, "2026-01-30");
    EXPECT_EQ(cut.size(), 216u);
    std::vector<MinuteRow> all;
    for (const auto& day : EnergyArchive::days(from, to))
        for (const auto& row : f.reader.merged(folders, "meter:A1", day, false)) all.push_back(row);
    EXPECT_EQ(cut, EnergyBucket::make(all, 900, from, to));

    // A step that does not divide a day: buckets span midnight and nothing new is cached.
    const auto before = f.reader.summaries();
    const auto odd = f.reader.buckets(folders, "meter:A1", minute(first), minute(readerJan30), 420, std::nullopt,
                                      "2026-01-30");
    std::vector<MinuteRow> threeDays;
    for (const auto& day : EnergyArchive::days(minute(first), minute(readerJan30)))
        for (const auto& row : f.reader.merged(folders, "meter:A1", day, false)) threeDays.push_back(row);
    EXPECT_EQ(odd, EnergyBucket::make(threeDays, 420, minute(first), minute(readerJan30)));
    const auto spanning = std::find_if(odd.begin(), odd.end(), [&](const EnergyBucket& b) {
        return b.t / 60 < first + 1440 && (b.t + 420) / 60 > first + 1440;
    });
    ASSERT_NE(spanning, odd.end());
    EXPECT_EQ(spanning->minutes, 7);
    EXPECT_EQ(f.reader.summaries(), before);
}

TEST(ArchiveReader, RowCacheKeepsClosedDaysWithinItsByteBudget) {
    ReaderFolders f;
    const std::int64_t first = readerJan30 - 3 * 1440;
    f.write("a", "meter:A1", first, readerJan30 + 10);
    const EnergyArchiveReader::Folders folders{f.folder("a")};
    f.reader.maxBytes = 500'000;
    for (int d = 0; d < 3; ++d) f.reader.merged(folders, "meter:A1", EnergyArchive::dayName(first + d * 1440), true);
    // 1440 × (72 + 2 × 40) = 218,880 bytes a day: the third day pushes the first out.
    EXPECT_EQ(f.reader.rowBytes(), 437'760);
    EXPECT_EQ(f.reader.cachedFiles(), 2u);

    // A cached day is read once; a day asked without keep (today) is read every time.
    const auto reads = f.reader.reads();
    f.reader.merged(folders, "meter:A1", EnergyArchive::dayName(first + 2 * 1440), true);
    EXPECT_EQ(f.reader.reads(), reads);
    f.reader.merged(folders, "meter:A1", "2026-01-30", false);
    f.reader.merged(folders, "meter:A1", "2026-01-30", false);
    EXPECT_EQ(f.reader.reads(), reads + 2);

    // A file above half the budget is returned and counted, never cached.
    f.reader.maxBytes = 400'000;
    f.reader.clear();
    EXPECT_EQ(f.reader.merged(folders, "meter:A1", EnergyArchive::dayName(first), true).size(), 1440u);
    EXPECT_EQ(f.reader.cachedFiles(), 0u);
    EXPECT_EQ(f.reader.reads(), reads + 3);
}

TEST(ArchiveReader, SummaryCacheHasAByteBudget) {
    ReaderFolders f;
    const std::int64_t first = readerJan30 - 10 * 1440;
    f.write("a", "meter:A1", first, readerJan30);
    const EnergyArchiveReader::Folders folders{f.folder("a")};
    // Minute buckets of a day with two values: 1440 × (48 + 80) = 184,320 bytes an entry.
    f.reader.maxSummaryBytes = 1'000'000;
    f.reader.buckets(folders, "meter:A1", minute(first), minute(readerJan30), 60, std::nullopt, "2026-01-30");
    EXPECT_EQ(f.reader.summaries(), 5u);
    EXPECT_LE(f.reader.summaryBytes(), 1'000'000);
    EXPECT_EQ(f.reader.summaryBytes(), 5 * 184'320);
}

TEST(ArchiveReader, MergingTakesTheFirstFolderAndTheFirstRowOfAMinute) {
    ReaderFolders f;
    f.write("a", "meter:A1", readerJan30, readerJan30 + 5, 1000.0);
    f.write("b", "meter:A1", readerJan30 + 3, readerJan30 + 8, 5000.0);
    f.write("a", "meter:A1", readerJan30 + 1, readerJan30 + 2, 9000.0);  // a repeated minute later in the file
    const auto rows = f.reader.merged({f.folder("a"), f.folder("b")}, "meter:A1", "2026-01-30", false);
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].t, readerJan30 + static_cast<std::int64_t>(i));
        EXPECT_EQ(rows[i].v.at(19026), (i < 5 ? 1000.0 : 5000.0) + static_cast<double>(i)) << i;
    }
}

TEST(ArchiveReader, KeysOpenOnlyUnknownFilesAndDropForgetsOneDay) {
    ReaderFolders f;
    f.write("a", "meter:A1", readerJan30 - 10, readerJan30 + 10);
    f.write("a", "rack:00:11", readerJan30, readerJan30 + 1);
    std::filesystem::create_directories(f.folder("a") / "2026-01-30");
    std::ofstream(f.folder("a") / "2026-01-30" / "notiz.md") << "# Quorvantis Minutenwerte 1\tx:y\tNein\n";
    std::ofstream(f.folder("a") / "2026-01-30" / "leer.txt") << "kein Kopf\n";
    // A known key's file is counted by its name alone: this one's header would say otherwise.
    std::ofstream(f.folder("a") / "2026-01-30" / "meter_K.txt") << "# Quorvantis Minutenwerte 1\tanders\tX\n";
    const auto found = EnergyArchiveReader::keys({f.folder("a")}, minute(readerJan30), minute(readerJan30 + 60),
                                                 {{"meter:K", "Bekannt"}});
    EXPECT_EQ(found.keys, (std::vector<std::string>{"meter:A1", "meter:K", "rack:00:11"}));
    EXPECT_EQ(found.names, (std::map<std::string, std::string>{{"meter:A1", "Name meter:A1"},
                                                               {"rack:00:11", "Name rack:00:11"}}));

    const EnergyArchiveReader::Folders folders{f.folder("a")};
    f.reader.merged(folders, "meter:A1", "2026-01-29", true);
    f.reader.merged(folders, "meter:A1", "2026-01-30", true);
    f.reader.buckets(folders, "meter:A1", minute(readerJan30 - 1440), minute(readerJan30), 900, std::nullopt, "2026-01-31");
    EXPECT_EQ(f.reader.cachedFiles(), 2u);
    EXPECT_EQ(f.reader.summaries(), 1u);
    f.reader.drop("2026-01-29");
    EXPECT_EQ(f.reader.cachedFiles(), 1u);
    EXPECT_EQ(f.reader.summaries(), 0u);
    const auto reads = f.reader.reads();
    f.reader.clear();
    EXPECT_EQ(f.reader.cachedFiles(), 0u);
    EXPECT_EQ(f.reader.reads(), reads);
}

TEST(ArchiveReader, DayStartOfDayNames) {
    EXPECT_EQ(EnergyArchiveReader::dayStart("2026-01-30"), readerJan30);
    EXPECT_EQ(EnergyArchiveReader::dayStart("2026-1-30"), readerJan30);
    EXPECT_EQ(EnergyArchiveReader::dayStart("1970-01-01"), 0);
    EXPECT_EQ(EnergyArchiveReader::dayStart("1969-12-31"), -1440);
    for (const char* name : {"Archiv", "2026-01", "2026-01-30-1", "2026-13-01", "", "namen.json"})
        EXPECT_FALSE(EnergyArchiveReader::dayStart(name)) << name;
}
