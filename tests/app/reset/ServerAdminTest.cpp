// What a server carries out at its start: a staged reset, and a staged restore of one backup with
// its safety backup first, its kept settings, its folders and the files the bundle may write.
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/reset/ServerAdmin.h"
#include "Quorvantis/reset/ServerBackups.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

class ServerAdminTest : public ::testing::Test {
protected:
    fs::path data;

    void SetUp() override {
        data = fs::temp_directory_path() / ("qv-serveradmin-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        ::setenv("QUORVANTIS_DATA", data.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QUORVANTIS_DATA");
        auto& defaults = UserDefaults::standard();
        for (const auto& key : defaults.keys()) defaults.remove(key);
        fs::remove_all(data);
    }
    static void write(const fs::path& path, const std::string& text) { writeFileAtomically(path, text); }
    // A backup folder named `name`, with a bundle of `defaults` and `files` unless `bundle` is false.
    fs::path backup(const std::string& name, const nlohmann::json& defaults, const nlohmann::json& files, bool bundle = true) {
        const auto folder = data / "Sicherungen" / name;
        fs::create_directories(folder);
        if (bundle) {
            const nlohmann::json plist = {{"format", "quorvantis-config-1"}, {"defaults", defaults}, {"files", files}};
            write(folder / ServerAdmin::bundleName, *PropertyListJSON::binary(plist));
        }
        return folder;
    }
    static std::string restoredOutput() {
        ::testing::internal::CaptureStdout();
        ServerAdmin::restoreIfRequested();
        return ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        for (const auto& info : ServerBackups::list()) names.push_back(info.name);
        return names;
    }
};

TEST_F(ServerAdminTest, RefusedRestoresChangeNothingAndConsumeTheMarker) {
    backup("2026-01-01 10-00-00 – alt", {}, {}, false);
    UserDefaults::standard().set("limits.v1", "bleibt");
    struct Case {
        std::string marker;
        std::string line;
    };
    const Case cases[] = {
        {"fehlt", "Wiederherstellen fehlgeschlagen: Sicherung „fehlt“ nicht gefunden\n"},
        {"", "Wiederherstellen fehlgeschlagen: Sicherung „“ nicht gefunden\n"},
        {"2026-01-01 10-00-00 – alt\n", "Wiederherstellen fehlgeschlagen: Sicherung „2026-01-01 10-00-00 – alt\n“ nicht gefunden\n"},
        {"a\xff", "Wiederherstellen fehlgeschlagen: Sicherung „a\xEF\xBF\xBD“ nicht gefunden\n"},
        {"2026-01-01 10-00-00 – alt",
         "Wiederherstellen fehlgeschlagen: Diese Sicherung enthält keine Server-Einstellungen (ältere Sicherung)\n"},
    };
    for (const auto& c : cases) {
        write(data / ServerAdmin::restoreMarker, c.marker);
        EXPECT_EQ(restoredOutput(), c.line);
        EXPECT_FALSE(fs::exists(data / ServerAdmin::restoreMarker));
    }
    EXPECT_EQ(backupNames(), std::vector<std::string>{"2026-01-01 10-00-00 – alt"});  // no safety backup
    EXPECT_EQ(UserDefaults::standard().string("limits.v1"), "bleibt");
    EXPECT_EQ(restoredOutput(), "");  // no marker: nothing
}

TEST_F(ServerAdminTest, ARestoreReplacesSettingsFoldersAndCarriedFiles) {
    auto& defaults = UserDefaults::standard();
    defaults.set("limits.v1", "alt");
    defaults.set("nur.am.server", 1);
    defaults.set("client.active", true);
    defaults.set("sound.enabled", false);
    defaults.set("web.vapid.x", "eigener Schlüssel");
    write(data / "Profile" / "p.json", "alt");
    write(data / "Patch" / "alt.csv", "alt");
    write(data / "Showprofile" / "bleibt.json", "bleibt");
    const auto source = backup("2026-01-02 09-00-00 – Abend",
                               {{"limits.v1", "neu"}, {"client.active", false}, {"sound.enabled", true},
                                {"web.vapid.x", "fremd"}},
                               {{"Showprofile/neu.json", {{"$data", base64Encode(std::string("neu"))}}},
                                {"Patch/aus-bundle.csv", {{"$data", base64Encode(std::string("x"))}}},
                                {"Archiv/x", {{"$data", base64Encode(std::string("x"))}}},
                                {"Showprofile/../x", {{"$data", base64Encode(std::string("x"))}}},
                                {"/", {{"$data", base64Encode(std::string("x"))}}}});
    write(source / "Patch" / "neu.csv", "neu");

    write(data / ServerAdmin::restoreMarker, "2026-01-02 09-00-00 – Abend");
    EXPECT_EQ(restoredOutput(), "Wiederhergestellt: 2026-01-02 09-00-00 – Abend\n");

    EXPECT_EQ(defaults.string("limits.v1"), "neu");
    EXPECT_FALSE(defaults.get("nur.am.server"));  // a restorable setting the bundle lacks
    EXPECT_TRUE(defaults.boolValue("client.active"));
    EXPECT_FALSE(defaults.boolValue("sound.enabled", true));
    EXPECT_EQ(defaults.string("web.vapid.x"), "eigener Schlüssel");
    EXPECT_FALSE(fs::exists(data / "Profile"));  // the backup has none
    EXPECT_EQ(readFile(data / "Patch" / "neu.csv"), "neu");
    EXPECT_FALSE(fs::exists(data / "Patch" / "alt.csv"));
    EXPECT_FALSE(fs::exists(data / "Patch" / "aus-bundle.csv"));
    EXPECT_EQ(readFile(data / "Showprofile" / "neu.json"), "neu");
    EXPECT_EQ(readFile(data / "Showprofile" / "bleibt.json"), "bleibt");
    EXPECT_FALSE(fs::exists(data / "Archiv"));
    EXPECT_FALSE(fs::exists(data / "x"));

    // The state before the restore is kept as a backup of its own.
    const auto names = backupNames();
    ASSERT_EQ(names.size(), 2u);
    const auto safety = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        const std::string label = " – vor Wiederherstellung";
        return name.size() > label.size() && name.compare(name.size() - label.size(), label.size(), label) == 0;
    });
    ASSERT_NE(safety, names.end());
    EXPECT_EQ(readFile(data / "Sicherungen" / *safety / "Profile" / "p.json"), "alt");
    EXPECT_TRUE(fs::exists(data / "Sicherungen" / *safety / "Einstellungen.plist"));
}

TEST_F(ServerAdminTest, StagedResetsRunBeforeTheRestore) {
    auto& defaults = UserDefaults::standard();
    const auto stage = [&](const std::string& what) {
        defaults.set("web.v1", "w");
        defaults.set("push.v1", "p");
        defaults.set("limits.v1", "l");
        defaults.set("client.pairings.v1", "c");
        Keychain::setText(WebPush::keychainService, WebPush::vapidItem, "schluessel");
        write(data / "Patch" / "a.csv", "a");
        write(data / ServerAdmin::resetMarker, what);
    };
    stage("web");
    EXPECT_EQ(restoredOutput(), "Web-App & Push zurückgesetzt\n");
    EXPECT_FALSE(defaults.get("web.v1"));
    EXPECT_FALSE(defaults.get("push.v1"));
    EXPECT_EQ(defaults.string("limits.v1"), "l");
    EXPECT_FALSE(Keychain::contains(WebPush::keychainService, WebPush::vapidItem));  // kept there, not in the settings
    EXPECT_FALSE(fs::exists(data / ServerAdmin::resetMarker));

    stage("all");
    EXPECT_EQ(restoredOutput(), "");
    EXPECT_FALSE(defaults.get("limits.v1"));
    EXPECT_EQ(defaults.string("client.pairings.v1"), "c");
    EXPECT_TRUE(defaults.boolValue("legacy.migrated"));
    EXPECT_FALSE(Keychain::contains(WebPush::keychainService, WebPush::vapidItem));
    EXPECT_FALSE(fs::exists(data / "Patch"));

    stage("alles");
    EXPECT_EQ(restoredOutput(), "Unbekannter Zurücksetz-Auftrag – ignoriert\n");
    EXPECT_EQ(defaults.string("limits.v1"), "l");
    EXPECT_TRUE(Keychain::contains(WebPush::keychainService, WebPush::vapidItem));
}

}  // namespace
}  // namespace qv
