#pragma once
// A private settings and data folder per test, a fake clock, and the notices list emptied before
// and after every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/migration/LegacyMigration.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qv::testing {

using json = nlohmann::json;
namespace fs = std::filesystem;

// "key.0" ... "key.<n-1>" with numbers as values.
inline json numbered(int n) {
    json values = json::object();
    for (int i = 0; i < n; ++i) values["key." + std::to_string(i)] = i;
    return values;
}

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveEnv("XDG_CONFIG_HOME", savedConfig_);
        saveEnv("XDG_DATA_HOME", savedData_);
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("qv-migration-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "proc");
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        LegacyMigration::messages().clear();
    }
    void TearDown() override {
        LegacyMigration::messages().clear();
        restoreEnv("XDG_CONFIG_HOME", savedConfig_);
        restoreEnv("XDG_DATA_HOME", savedData_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The whole domain as stored (read afresh from its file); none when missing or empty.
    static std::optional<json> domain(const std::string& name) {
        return UserDefaults(name).persistentDomain(name);
    }
    static void setDomain(const std::string& name, const json& values) {
        UserDefaults(name).setPersistentDomain(values, name);
    }
    static bool domainFileExists(const std::string& name) {
        return fs::exists(UserDefaults::folder() / (name + ".json"));
    }
    static json dateNow(const Clock& clock) { return UserDefaults::dateValue(clock.now()); }

    fs::path dataFolder(const std::string& name) const { return root_ / "data" / name; }
    fs::path procRoot() const { return root_ / "proc"; }

    // Adds a process entry to the fake proc folder.
    void addProcess(const std::string& pid, const std::string& comm) const {
        fs::create_directories(procRoot() / pid);
        std::ofstream(procRoot() / pid / "comm") << comm << '\n';
    }
    // A predecessor's data folder with one file in it.
    void makeLegacyDataFolder() const {
        fs::create_directories(dataFolder("Zeltravine"));
        std::ofstream(dataFolder("Zeltravine") / "sites.json") << "[]";
    }

    FakeClock clock_;
    ScopedClock useClock_{clock_};
    fs::path root_;

private:
    static void saveEnv(const char* name, std::optional<std::string>& slot) {
        if (const char* value = std::getenv(name)) slot = value;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
        if (slot) ::setenv(name, slot->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> savedConfig_;
    std::optional<std::string> savedData_;
};

}  // namespace qv::testing
