// The archive's settings file, its bounds and texts, where the archive writes and reads, and its
// status record and file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

#include "Quorvantis/energy/EnergyArchive.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "support/BlockedAside.h"

using namespace std::chrono_literals;

using qv::EnergyArchive;
using Config = EnergyArchive::Config;

// The shared archive outside test mode, on the data folder of the test run; settings file removed
// before and after.
struct ArchiveSettingsFixture : ::testing::Test {
    EnergyArchive& archive = EnergyArchive::shared();
    std::filesystem::path data = qv::AppFolders::data();
    void SetUp() override {
        archive.useTestFolder(std::nullopt);
        std::filesystem::create_directories(data);
        std::filesystem::remove(data / EnergyArchive::configFile);
        std::filesystem::remove(data / EnergyArchive::statusFile);
        std::filesystem::remove_all(data / "Archiv");
        archive.apply(Config());
    }
    void TearDown() override {
        std::filesystem::remove(data / EnergyArchive::configFile);
        archive.apply(Config());
    }
    void writeSettings(const std::string& text) {
        qv::writeFileAtomically(data / EnergyArchive::configFile, text);
        // A later modification time than the file before, whatever the file system's resolution.
        std::filesystem::last_write_time(data / EnergyArchive::configFile,
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(counter++));
    }
    int counter = 1;
};

TEST(ArchiveSettingsRules, ValidateGivesTheFirstErrorText) {
    const std::string folderText = "Ordner bitte als vollen Pfad (z. B. /mnt/hdd/archiv)";
    const struct {
        Config config;
        std::optional<std::string> text;
    } cases[] = {
        {Config{"", 400, 2000, 80, true}, std::nullopt},
        {Config{"/mnt/hdd/archiv", 7, 50, 10, true}, std::nullopt},
        {Config{"/mnt/hdd/archiv", 3650, 100000, 95, false}, std::nullopt},
        {Config{"/mnt/../etc", 400, 2000, 80, true}, folderText},
        {Config{"rel/pfad", 400, 2000, 80, true}, folderText},
        {Config{"/" + std::string(200, 'a'), 400, 2000, 80, true}, folderText},
        {Config{"/mnt/..x", 400, 2000, 80, true}, std::nullopt},
        {Config{"rel", 2, 20, 5, true}, folderText},
        {Config{"", 2, 2000, 80, true}, "Aufbewahrung 7 bis 3650 Tage"},
        {Config{"", 3651, 2000, 80, true}, "Aufbewahrung 7 bis 3650 Tage"},
        {Config{"", 400, 49, 80, true}, "Größengrenze 50 bis 100000 MB"},
        {Config{"", 400, 100001, 80, true}, "Größengrenze 50 bis 100000 MB"},
        {Config{"", 400, 2000, 9, true}, "Platte höchstens 10 bis 95 % voll"},
        {Config{"", 400, 2000, 96, true}, "Platte höchstens 10 bis 95 % voll"},
    };
    for (const auto& c : cases) EXPECT_EQ(EnergyArchive::validate(c.config), c.text) << c.config.folder;
}

TEST(ArchiveSettingsRules, SettingsFileNeedsAllFiveMembers) {
    const auto full = nlohmann::json::parse(
        R"({"enabled":false,"folder":"/x","maxDiskPercent":70,"maxMB":100,"retentionDays":30,"other":1})");
    EXPECT_EQ(Config::fromJSON(full), (Config{"/x", 30, 100, 70, false}));
    for (const char* member : {"enabled", "folder", "maxDiskPercent", "maxMB", "retentionDays"}) {
        auto partial = full;
        partial.erase(member);
        EXPECT_FALSE(Config::fromJSON(partial)) << member;
        partial = full;
        partial[member] = std::string(member) == "folder" ? nlohmann::json(7) : nlohmann::json("7");
        EXPECT_FALSE(Config::fromJSON(partial)) << member;
    }
    EXPECT_EQ(Config::fromJSON(Config().toJSON()), Config());
}

TEST_F(ArchiveSettingsFixture, DefaultsThenTheFileSteersTheArchive) {
    archive.reloadIfChanged(true);
    EXPECT_EQ(archive.config(), Config());
    EXPECT_EQ(archive.folder(), data / "Archiv");
    EXPECT_TRUE(archive.usesDataFolder());
    EXPECT_EQ(archive.readFolders(), (std::vector<std::filesystem::path>{data / "Archiv"}));

    // Without "enabled" the file does not read: the defaults apply (the file is set aside).
    writeSettings(R"({"folder":"","maxDiskPercent":70,"maxMB":100,"retentionDays":30})");
    archive.reloadIfChanged(false);
    EXPECT_EQ(archive.config(), Config());

    writeSettings(R"({"enabled":true,"folder":"","maxDiskPercent":70,"maxMB":100,"retentionDays":30})");
    archive.reloadIfChanged(false);
    EXPECT_EQ(archive.config().retentionDays, 30);

    // Out of bounds: the previous settings stay, and the file is not read again until it changes.
    writeSettings(R"({"enabled":true,"folder":"","maxDiskPercent":70,"maxMB":100,"retentionDays":3})");
    archive.reloadIfChanged(false);
    EXPECT_EQ(archive.config().retentionDays, 30);

    // Disabled: nothing is written, the status says inactive.
    writeSettings(R"({"enabled":false,"folder":"","maxDiskPercent":70,"maxMB":100,"retentionDays":30})");
    archive.reloadIfChanged(false);
    archive.append("meter:A", "A", qv::MinuteRow{29'495'520, 1, {}, {}});
    EXPECT_FALSE(std::filesystem::exists(data / "Archiv" / "2026-01-30"));
    const auto status = archive.status();
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.days, 0);
    EXPECT_EQ(status.files, 0);
    EXPECT_EQ(status.totalBytes, 0);
    EXPECT_FALSE(status.oldest);
    EXPECT_FALSE(status.newest);
    const auto json = status.toJSON();
    EXPECT_FALSE(json.contains("oldest"));
    EXPECT_FALSE(json.contains("mount"));
    EXPECT_EQ(json.at("config").at("enabled"), false);
}

// A settings file that does not read is kept aside with its bytes and the defaults apply; a
// missing file is a first start. Saving later writes a fresh file beside the kept one.
TEST_F(ArchiveSettingsFixture, AnUnreadableSettingsFileIsSetAsideAndTheDefaultsApply) {
    const auto file = data / EnergyArchive::configFile;
    const auto aside = data / (EnergyArchive::configFile + ".defekt");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x7f\x45LF kein JSON"},
        {"empty", ""},
        {"truncated", R"({"enabled":true,"folder":"","maxDiskPercent":70,"maxMB":10)"},
        {"a number", "42"},
        {"a count as text", R"({"enabled":true,"folder":"","maxDiskPercent":"70","maxMB":100,"retentionDays":30})"},
        {"a member missing", R"({"folder":"","maxDiskPercent":70,"maxMB":100,"retentionDays":30})"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(aside);
        writeSettings(c.text);
        EXPECT_EQ(EnergyArchive::loadConfig(file), Config()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
        EXPECT_EQ(qv::readFile(aside), c.text) << c.what;
    }
    EXPECT_EQ(EnergyArchive::loadConfig(file), Config());  // now missing: no fault
    EXPECT_FALSE(std::filesystem::exists(data / (EnergyArchive::configFile + ".defekt-2")));

    // The running archive sets an unreadable file aside the same way when it reloads.
    std::filesystem::remove(aside);
    writeSettings("{kaputt");
    archive.reloadIfChanged(false);
    EXPECT_EQ(archive.config(), Config());
    EXPECT_EQ(qv::readFile(aside), "{kaputt");
    const Config chosen{"", 30, 100, 70, true};
    EnergyArchive::saveConfig(chosen);
    EXPECT_EQ(Config::fromJSON(nlohmann::json::parse(qv::readFile(file).value())), chosen);
    EXPECT_EQ(qv::readFile(aside), "{kaputt");
    std::filesystem::remove(aside);
}

// Saving over an unreadable file sets it aside first; when that is impossible nothing is written.
TEST_F(ArchiveSettingsFixture, SavingNeverWritesOverAnUnreadableFileItCannotSetAside) {
    const auto file = data / EnergyArchive::configFile;
    writeSettings("{kaputt");
    qvtest::blockDamagedAside(file);
    try {
        EnergyArchive::saveConfig(Config{"", 30, 100, 70, true});
        ADD_FAILURE() << "saved over the unreadable file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("konnte nicht beiseitegelegt werden"), std::string::npos) << error.what();
    }
    EXPECT_EQ(qv::readFile(file), "{kaputt");
    std::filesystem::remove_all(data / (EnergyArchive::configFile + ".defekt"));
    for (int n = 2; n <= 999; ++n) std::filesystem::remove_all(data / (EnergyArchive::configFile + ".defekt-" + std::to_string(n)));
}

TEST_F(ArchiveSettingsFixture, AMissingFolderFallsBackToTheDataFolderWithItsText) {
    writeSettings(R"({"enabled":true,"folder":"/mnt/hdd/archiv-fehlt","maxDiskPercent":80,"maxMB":2000,"retentionDays":400})");
    archive.reloadIfChanged(false);
    EXPECT_EQ(archive.folder(), data / "Archiv");
    EXPECT_EQ(archive.problem(), "Ordner /mnt/hdd/archiv-fehlt fehlt – am Pi: sudo quorvantis --archiv ordner "
                                 "/mnt/hdd/archiv-fehlt – schreibe vorübergehend in den Datenordner");
    archive.append("meter:A", "A", qv::MinuteRow{29'495'520, 1, {}, {}});
    EXPECT_TRUE(std::filesystem::exists(data / "Archiv" / "2026-01-30" / "meter_A.txt"));

    // A configured folder that exists takes the writes; the data folder stays readable behind it.
    const auto own = data / "eigenes-archiv";
    std::filesystem::create_directories(own);
    writeSettings(nlohmann::json{{"enabled", true}, {"folder", own.string()}, {"maxDiskPercent", 80},
                                 {"maxMB", 2000}, {"retentionDays", 400}}.dump());
    archive.reloadIfChanged(false);
    EXPECT_FALSE(archive.problem());
    EXPECT_EQ(archive.folder(), own);
    EXPECT_FALSE(archive.usesDataFolder());
    EXPECT_EQ(archive.readFolders(), (std::vector<std::filesystem::path>{own, data / "Archiv"}));
    EXPECT_EQ(archive.read("meter:A", qv::dateOfMinute(29'495'520), qv::dateOfMinute(29'495'521)).size(), 1u);
    std::filesystem::remove_all(own);
}

TEST_F(ArchiveSettingsFixture, SavedSettingsAndTheStatusFile) {
    Config config{"", 30, 100, 70, true};
    EnergyArchive::saveConfig(config);
    const auto saved = nlohmann::json::parse(qv::readFile(data / EnergyArchive::configFile).value());
    EXPECT_EQ(Config::fromJSON(saved), config);
    archive.reloadIfChanged(true);
    archive.append("meter:A", "A", qv::MinuteRow{qv::minuteIndex(qv::clock().now()), 1, {}, {}});
    archive.housekeeping(qv::clock().now());
    const auto status = nlohmann::json::parse(qv::readFile(data / EnergyArchive::statusFile).value());
    EXPECT_EQ(status.at("days"), 1);
    EXPECT_EQ(status.at("files"), 1);
    EXPECT_EQ(status.at("deleted"), 0);
    EXPECT_EQ(status.at("active"), true);
    EXPECT_EQ(status.at("folder"), (data / "Archiv").string());
    EXPECT_EQ(status.at("config").at("retentionDays"), 30);
    EXPECT_TRUE(status.contains("diskFree"));
    // In test mode no status file is written.
    std::filesystem::remove(data / EnergyArchive::statusFile);
    archive.useTestFolder(data / "Archiv");
    archive.housekeeping(qv::clock().now());
    archive.useTestFolder(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(data / EnergyArchive::statusFile));
}

// A day file that never takes its row (a named pipe without reader stands in for a hung mount):
// the queue keeps at most its limit of rows waiting and refuses more with the problem text.
TEST_F(ArchiveSettingsFixture, RowsWaitingForAHungDiskAreBounded) {
    const auto day = data / "Archiv" / "2026-01-30";
    std::filesystem::create_directories(day);
    const auto pipe = day / "meter_F.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    archive.appendLater("meter:F", "F", qv::MinuteRow{29'495'520, 1, {}, {}});
    for (std::int64_t i = 0; i < EnergyArchive::pendingLimit + 10; ++i)
        archive.appendLater("meter:G", "G", qv::MinuteRow{29'495'520, 1, {}, {}});
    EXPECT_EQ(archive.problem().value_or("").rfind("Archiv: Zeile nicht geschrieben (", 0), 0u);
    // The disk answers again: the waiting rows are written.
    std::thread reader([&] { std::ifstream in(pipe); std::string line; std::getline(in, line); });
    archive.drain();
    reader.join();
    const auto rows = qv::readFile(day / "meter_G.txt").value_or("");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2 + EnergyArchive::pendingLimit - 1);
}
