// The headless server seen from outside: the settings file it writes (SNMP communities, the PIN
// hash, token digests) is readable by its user alone, and so is the folder that holds it, even
// under an open umask and over a file and folder left wider by an older version.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "support/FileModes.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

namespace fs = std::filesystem;
using qvtest::permissionBits;
using qvtest::ScopedUmask;

// Runs the headless server in `home` until it says it runs without a display, stops it with
// SIGTERM (it writes its settings on quit) and expects a clean end.
void runAndStop(const ProgramHome& home) {
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_DATA=" + (home.root() / "daten").string()});
    ASSERT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 15s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}

TEST(SettingsFileRights, AFreshSettingsFileAndItsFolderArePrivate) {
    ProgramHome home;
    fs::remove_all(home.configFolder());  // the first start ever: no settings folder yet
    ASSERT_EQ(::chmod(home.configFolder().parent_path().c_str(), 0755), 0);
    ScopedUmask anyone(0);
    runAndStop(home);

    const auto settings = home.readSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->contains("legacy.migrated")) << "written by this run";
    EXPECT_EQ(permissionBits(home.settingsFile()), 0600u);
    EXPECT_EQ(permissionBits(home.configFolder()), 0700u);
    EXPECT_EQ(permissionBits(home.configFolder().parent_path()), 0755u) << "folders above ours keep their rights";
    for (const auto& entry : fs::directory_iterator(home.configFolder()))
        EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
}

TEST(SettingsFileRights, AWiderSettingsFileAndFolderAreNarrowed) {
    ProgramHome home;
    home.writeSettings({{"eigener.wert", "bleibt"}});
    ASSERT_EQ(::chmod(home.settingsFile().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(home.configFolder().c_str(), 0755), 0);
    ScopedUmask anyone(0);
    runAndStop(home);

    const auto settings = home.readSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value("eigener.wert", ""), "bleibt");
    EXPECT_TRUE(settings->contains("legacy.migrated")) << "written by this run";
    EXPECT_EQ(permissionBits(home.settingsFile()), 0600u);
    EXPECT_EQ(permissionBits(home.configFolder()), 0700u);
}

TEST(SettingsFileRights, ADamagedSettingsFileSetAsideIsPrivate) {
    ProgramHome home;
    // Broken off after the web settings (loopback only) and a secret, both of which are kept.
    const nlohmann::json web = {{"web.v1", ProgramHome::loopbackWebSettings()}};
    std::ofstream(home.settingsFile()) << web.dump().substr(0, web.dump().size() - 1)
                                       << R"(, "snmp.community": "geheim", "abgebrochen": )";
    ASSERT_EQ(::chmod(home.settingsFile().c_str(), 0644), 0);
    ScopedUmask anyone(0);
    runAndStop(home);

    auto aside = home.settingsFile();
    aside += ".defekt";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(permissionBits(aside), 0600u);
    const auto settings = home.readSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value("snmp.community", ""), "geheim");
    EXPECT_EQ(permissionBits(home.settingsFile()), 0600u);
    EXPECT_EQ(permissionBits(home.configFolder()), 0700u);
}

}  // namespace
