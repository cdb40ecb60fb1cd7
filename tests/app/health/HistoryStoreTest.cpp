#include <gtest/gtest.h>

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Quorvantis/health/HistoryStore.h"
#include "platform/AtomicFile.h"
#include "support/BlockedAside.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* idA = "0A1B2C3D-0000-4000-8000-00000000000A";
constexpr const char* idB = "0A1B2C3D-0000-4000-8000-00000000000B";

class HistoryStoreTest : public ::testing::Test {
protected:
    fs::path data;
    void SetUp() override {
        data = fs::temp_directory_path() / ("qv-history-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    static HistoryStore::File sample() {
        HistoryStore::File file;
        file.minute["loss/" + std::string(idA)] = HealthSeries{29000000, {0.0f, NAN, 10.0f}};
        file.minute["ntp/spread"] = HealthSeries{29000001, {3.5f}};
        file.quarter["lat/" + std::string(idB) + "/x"] = HealthSeries{1900000, {1.25f}};
        file.hour["lat/" + std::string(idA)] = HourSeries{480000, {2.0f, NAN}, {1.0f, NAN}, {7.0f, NAN}};
        return file;
    }
    fs::path group(const std::string& name) const { return data / "Verlauf" / (name + ".plist"); }
    // A group file of the given size and age (sparse: no real bytes written).
    void sized(const std::string& name, std::uintmax_t bytes, int ageSeconds) const {
        fs::create_directories(data / "Verlauf");
        std::ofstream(group(name)).put('x');
        fs::resize_file(group(name), bytes);
        fs::last_write_time(group(name), fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }
};

TEST(HistoryStoreGroup, DeviceIdOfTheSecondSegmentElseGeneral) {
    const std::array<std::pair<const char*, const char*>, 7> cases{{
        {"loss/0a1b2c3d-0000-4000-8000-00000000000a", idA},
        {"pin/0A1B2C3D-0000-4000-8000-00000000000A/3/in/x", idA},
        {"//loss//0a1b2c3d-0000-4000-8000-00000000000a", idA},
        {"ntp/spread", "allgemein"},
        {"loss", "allgemein"},
        {"loss/0a1b2c3d-0000-4000-8000-00000000000", "allgemein"},
        {"host/g0a1b2c3-0000-4000-8000-00000000000a/cpu", "allgemein"},
    }};
    for (const auto& [key, expected] : cases) EXPECT_EQ(HistoryStore::group(key), expected) << key;
}

TEST_F(HistoryStoreTest, RoundTripThroughGroupFilesAndPlistutilReadsThem) {
    HistoryStore store(data);
    EXPECT_EQ(store.save(sample(), std::nullopt), 3);
    EXPECT_TRUE(fs::exists(group("allgemein")) && fs::exists(group(idA)) && fs::exists(group(idB)));
    HistoryStore again(data);
    EXPECT_EQ(again.load(), sample());

    // An outside decoder reads our file as Apple's binary property list with the members we mean.
    const fs::path xml = data / "out.xml";
    const std::string command = "plistutil -i '" + group(idA).string() + "' -o '" + xml.string() + "' 2>&1";
    if (std::system("command -v plistutil >/dev/null 2>&1") != 0) GTEST_SKIP() << "plistutil (libplist-utils) fehlt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto text = readFile(xml).value_or("");
    for (const char* part : {"<key>minute</key>", "<key>quarter</key>", "<key>hour</key>", "<key>start</key>",
                             "<integer>29000000</integer>", "<key>mean</key>", "<key>data</key>"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The three values 0, empty, 10 as little-endian floats: 00000000 0000C07F 00002041.
    EXPECT_NE(text.find("AAAAAAAAwH8AACBB"), std::string::npos) << text;
}

TEST_F(HistoryStoreTest, SavingGivenGroupsWritesAndDeletesOnlyThose) {
    HistoryStore store(data);
    store.save(sample(), std::nullopt);
    EXPECT_EQ(store.save(sample(), std::set<std::string>{}), 0);
    EXPECT_TRUE(fs::exists(group(idB)));
    auto without = sample();
    without.quarter.clear();  // idB has no series any more
    EXPECT_EQ(store.save(without, std::set<std::string>{idB, "allgemein"}), 1);
    EXPECT_FALSE(fs::exists(group(idB)));
    EXPECT_TRUE(fs::exists(group(idA)));
}

TEST_F(HistoryStoreTest, DamagedFilesAreSkippedWhole) {
    fs::create_directories(data / "Verlauf");
    HistoryStore::File good;
    good.minute["ntp/spread"] = HealthSeries{5, {1.0f}};
    writeFileAtomically(group("allgemein"), HistoryStore::encode(good));
    // Hour arrays of different lengths ("Längen"): the whole file goes.
    HistoryStore::File bad;
    bad.minute["loss/" + std::string(idA)] = HealthSeries{5, {1.0f}};
    bad.hour["lat/" + std::string(idA)] = HourSeries{1, {1.0f, 2.0f}, {1.0f}, {1.0f, 2.0f}};
    writeFileAtomically(group(idA), HistoryStore::encode(bad));
    writeFileAtomically(group(idB), "bplist00 kaputt");
    const auto badBytes = readFile(group(idA));
    HistoryStore store(data);
    EXPECT_EQ(store.load(), good);
    // The damaged files are kept aside whole and named in one line each; the good one stays.
    EXPECT_EQ(readFile(group("allgemein")), HistoryStore::encode(good));
    for (const auto& [id, bytes] : {std::pair{idA, badBytes}, std::pair{idB, std::optional<std::string>("bplist00 kaputt")}}) {
        const auto aside = data / "Verlauf" / (std::string(id) + ".plist.defekt");
        EXPECT_FALSE(fs::exists(group(id))) << id;
        EXPECT_EQ(readFile(aside), bytes) << id;
        EXPECT_NE(std::find(store.damaged().begin(), store.damaged().end(),
                            "Netzwerk-Verlauf „" + group(id).string() + "“ nicht lesbar – beiseitegelegt als „" +
                                aside.string() + "“"),
                  store.damaged().end())
            << id;
    }
    EXPECT_EQ(store.damaged().size(), 2u);
    EXPECT_EQ(store.usage().files.size(), 1u);  // the kept copies count for nothing
}

// A damaged group file that cannot be set aside stays as it is: no save writes or deletes it and
// the trim passes it by, while the other groups are saved as usual.
TEST_F(HistoryStoreTest, ADamagedFileThatCannotBeSetAsideIsLeftAlone) {
    fs::create_directories(data / "Verlauf");
    writeFileAtomically(group(idA), "bplist00 kaputt");
    qvtest::blockDamagedAside(group(idA));
    HistoryStore store(data);
    EXPECT_TRUE(store.load().empty());
    ASSERT_EQ(store.damaged().size(), 1u);
    EXPECT_NE(store.damaged()[0].find("konnte nicht beiseitegelegt werden"), std::string::npos) << store.damaged()[0];
    EXPECT_EQ(store.save(sample(), std::nullopt), 2);  // "allgemein" and idB
    EXPECT_EQ(readFile(group(idA)), "bplist00 kaputt");
    store.save(HistoryStore::File{}, std::set<std::string>{idA});
    EXPECT_EQ(readFile(group(idA)), "bplist00 kaputt");
    store.trim({}, 0);
    EXPECT_EQ(readFile(group(idA)), "bplist00 kaputt");
    EXPECT_FALSE(fs::exists(group(idB)));
}

// A damaged older single file is kept aside too; the new folder is written as usual.
TEST_F(HistoryStoreTest, ADamagedLegacyFileIsSetAside) {
    writeFileAtomically(data / HistoryStore::legacyName, "bplist00 kaputt");
    HistoryStore store(data);
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(store.legacyPending());
    EXPECT_EQ(readFile(data / (std::string(HistoryStore::legacyName) + ".defekt")), "bplist00 kaputt");
    EXPECT_EQ(store.damaged().size(), 1u);
    EXPECT_EQ(store.save(sample(), std::nullopt), 3);
}

TEST_F(HistoryStoreTest, DataValuesReadWholeFloatsOnly) {
    for (const auto& [length, count] : std::array<std::pair<std::size_t, std::size_t>, 3>{{{10, 2}, {3, 0}, {0, 0}}}) {
        plist_t root = plist_new_dict();
        plist_t minute = plist_new_dict();
        plist_t record = plist_new_dict();
        const std::string bytes(length, '\x01');
        plist_dict_set_item(record, "start", plist_new_uint(7));
        plist_dict_set_item(record, "data", plist_new_data(bytes.data(), bytes.size()));
        plist_dict_set_item(minute, "k", record);
        plist_dict_set_item(root, "minute", minute);  // "quarter" and "hour" missing: empty
        char* out = nullptr;
        std::uint32_t size = 0;
        plist_to_bin(root, &out, &size);
        const auto file = HistoryStore::decode(std::string(out, size));
        plist_to_bin_free(out);
        plist_free(root);
        ASSERT_TRUE(file) << length;
        EXPECT_EQ(file->minute.at("k").values.size(), count) << length;
    }
}

// The older single file is taken over with its hour series, and renamed after the first full save.
TEST_F(HistoryStoreTest, LegacyFileIsTakenOverWithItsHoursAndRenamed) {
    auto folderHours = HistoryStore::File{};
    folderHours.hour["lat/" + std::string(idA)] = HourSeries{1, {5.0f}, {5.0f}, {5.0f}};
    HistoryStore(data).save(folderHours, std::nullopt);
    writeFileAtomically(data / "Netzwerk-Verlauf.plist", HistoryStore::encode(sample()));

    HistoryStore store(data);
    const auto loaded = store.load();
    EXPECT_TRUE(store.legacyPending());
    EXPECT_EQ(loaded.minute, sample().minute);
    EXPECT_EQ(loaded.quarter, sample().quarter);
    EXPECT_EQ(loaded.hour.at("lat/" + std::string(idA)), folderHours.hour.begin()->second);  // the folder's wins

    EXPECT_EQ(store.save(loaded, std::set<std::string>{idA}), 1);  // a partial save renames nothing
    EXPECT_TRUE(fs::exists(data / "Netzwerk-Verlauf.plist"));
    store.save(loaded, std::nullopt);
    EXPECT_FALSE(store.legacyPending());
    EXPECT_FALSE(fs::exists(data / "Netzwerk-Verlauf.plist"));
    EXPECT_TRUE(fs::exists(data / "Netzwerk-Verlauf.plist.alt"));
    HistoryStore next(data);
    EXPECT_EQ(next.load().minute, sample().minute);
    EXPECT_FALSE(next.legacyPending());
}

TEST_F(HistoryStoreTest, LegacyHourSeriesAloneAreCarriedOver) {
    HistoryStore::File legacy;
    legacy.minute["ntp/spread"] = HealthSeries{5, {1.0f}};
    legacy.hour["lat/" + std::string(idB)] = HourSeries{1, {2.0f}, {1.0f}, {3.0f}};
    writeFileAtomically(data / "Netzwerk-Verlauf.plist", HistoryStore::encode(legacy));
    HistoryStore store(data);
    EXPECT_EQ(store.load(), legacy);
}

TEST_F(HistoryStoreTest, TrimDeletesUnknownThenOldestAndNeverTheGeneralGroup) {
    sized("allgemein", 80, 1000);
    sized("A", 30, 500);  // known, older
    sized("B", 30, 100);  // unknown, newer
    HistoryStore store(data);
    EXPECT_EQ(store.usage().bytes, 140);
    EXPECT_EQ(store.trim({"A"}, 100), (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(fs::exists(group("allgemein")));
    EXPECT_TRUE(store.trim({}, 10).empty());  // the general group alone: nothing to delete

    sized("C", 30, 10);
    sized("D", 30, 900);
    EXPECT_EQ(store.trim({"C", "D"}, 125), (std::vector<std::string>{"D"}));  // the oldest known first
}

TEST_F(HistoryStoreTest, RemoveReportsAMissingFile) {
    HistoryStore store(data);
    store.save(sample(), std::nullopt);
    EXPECT_NO_THROW(store.remove(idA));
    EXPECT_FALSE(fs::exists(group(idA)));
    EXPECT_THROW(store.remove(idA), fs::filesystem_error);
}

}  // namespace
}  // namespace qv
