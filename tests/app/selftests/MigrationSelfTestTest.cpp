#include "Quorvantis/selftests/MigrationSelfTest.h"
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/migration/LegacyMigration.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using qv::MigrationSelfTest;

namespace {

const char* const kChecks[] = {
    "Geräte übernommen",
    "alte Einstellungen bleiben erhalten",
    "zweiter Start übernimmt nichts erneut",
    "nach dem Zurücksetzen werden die alten Geräte nicht erneut übernommen",
    "Neuinstallation ohne alte Version",
};

std::string expectedOutput(const std::string& prefixes) {
    std::string out;
    for (size_t i = 0; i < 5; ++i) out += std::string(prefixes[i] == '+' ? "OK   " : "FEHL ") + kChecks[i] + "\n";
    return out;
}

bool domainExists(const std::string& name) { return qv::UserDefaults(name).persistentDomain(name).has_value(); }

}  // namespace

TEST(MigrationSelfTest, RealMigrationPassesAndLeavesNoDomainBehind) {
    std::ostringstream out;
    EXPECT_TRUE(MigrationSelfTest::run(out, qv::LegacyMigration::migrateDefaults));
    EXPECT_EQ(out.str(), expectedOutput("+++++") + "Übernahme: ALLES OK\n");
    EXPECT_FALSE(domainExists(MigrationSelfTest::oldDomain()));
    EXPECT_FALSE(domainExists(MigrationSelfTest::newDomain()));
    EXPECT_EQ(MigrationSelfTest::oldDomain(), "quorvantis.selftest.old");
}

TEST(MigrationSelfTest, BrokenMigrationsFail) {
    struct Case {
        const char* name;
        MigrationSelfTest::Migrate migrate;
        const char* prefixes;
    } cases[] = {
        // Copies nothing and marks nothing.
        {"tut nichts", [](const std::string&, const std::string&) { return std::optional<std::string>(); }, "-+++-"},
        // Copies on every start, as if no marker existed.
        {"ohne Marke",
         [](const std::string& from, const std::string& to) -> std::optional<std::string> {
             qv::UserDefaults store(from);
             const auto old = store.persistentDomain(from);
             if (!old) return std::nullopt;
             store.setPersistentDomain(*old, to);
             return "übernommen";
         },
         "++---"},
        // Copies, but also empties the old domain.
        {"leert alt",
         [](const std::string& from, const std::string& to) {
             auto notice = qv::LegacyMigration::migrateDefaults(from, to);
             qv::UserDefaults(from).removePersistentDomain(from);
             return notice;
         },
         "+-+++"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_FALSE(MigrationSelfTest::run(out, c.migrate)) << c.name;
        EXPECT_EQ(out.str(), expectedOutput(c.prefixes) + "Übernahme: FEHLER\n") << c.name;
    }
}

TEST(MigrationSelfTest, FailedRunEndsWithStatusOneThroughTheCommandLine) {
    // The suite's own exit rule is "done" (0), but a printed "FEHL " line must end the run with 1.
    EXPECT_EXIT(
        {
            qv::CommandLineOptions::registerOperation(
                "--selftest-migration", qv::CommandLineOptions::ExitRule::done, [](const auto&) {
                    // The old domain is damaged after it was written: nothing can be taken over.
                    MigrationSelfTest::run(std::cout, [](const std::string& from, const std::string& to) {
                        qv::UserDefaults(from).setPersistentDomain(nlohmann::json::object(), from);
                        return qv::LegacyMigration::migrateDefaults(from, to);
                    });
                    return 0;
                });
            std::ostringstream err;
            std::exit(qv::CommandLineOptions::dispatch({"p", "--selftest-migration"}, err).value_or(99));
        },
        ::testing::ExitedWithCode(1), "");
}
