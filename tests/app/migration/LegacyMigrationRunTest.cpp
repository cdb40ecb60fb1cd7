// The whole start-up migration: who may run it, the notices it leaves, and when the predecessor's
// data folder is moved.
#include "MigrationTestSupport.h"

namespace qv::testing {
namespace {

const std::string kSettingsNotice = "Einstellungen und Messgeräte der Vorgängerversion übernommen (40 Einträge)";
const std::string kFolderNotice = "Datenordner der Vorgängerversion übernommen";
const std::string kRunningNotice(LegacyMigration::predecessorRunningNotice);

class RunTest : public MigrationTest {
protected:
    LegacyMigration::Setup setup(std::optional<std::string> runningName = "quorvantis") const {
        LegacyMigration::Setup s;
        s.runningName = std::move(runningName);
        s.procRoot = procRoot().string();
        return s;
    }
    const std::vector<std::string>& messages() const { return LegacyMigration::messages(); }
};

TEST_F(RunTest, NewInstallationWritesOnlyTheMarker) {
    addProcess("200", "quorvantis");

    LegacyMigration::run(setup());

    EXPECT_EQ(domain("quorvantis"), json({{"legacy.migrated", dateNow(clock_)}}));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(domainFileExists("zeltravine"));
}

// Without the predecessor's settings the data folder is still taken over.
TEST_F(RunTest, NewInstallationStillMovesTheDataFolder) {
    makeLegacyDataFolder();

    LegacyMigration::run(setup());

    EXPECT_EQ(domain("quorvantis"), json({{"legacy.migrated", dateNow(clock_)}}));
    EXPECT_EQ(messages(), std::vector<std::string>{kFolderNotice});
    EXPECT_TRUE(fs::exists(dataFolder("Quorvantis") / "sites.json"));
    EXPECT_FALSE(fs::exists(dataFolder("Zeltravine")));
}

TEST_F(RunTest, TakesSettingsAndFolderOverWhenThePredecessorHasEnded) {
    setDomain("zeltravine", numbered(40));
    makeLegacyDataFolder();
    addProcess("300", "zeltravine-x");  // another program with a similar name

    LegacyMigration::run(setup());

    EXPECT_EQ(messages(), (std::vector<std::string>{kSettingsNotice, kFolderNotice}));
    EXPECT_EQ(domain("quorvantis")->size(), 41u);
    EXPECT_TRUE(fs::exists(dataFolder("Quorvantis") / "sites.json"));
}

TEST_F(RunTest, RunningPredecessorKeepsItsDataFolder) {
    setDomain("zeltravine", numbered(40));
    makeLegacyDataFolder();
    addProcess("400", "zeltravine");

    LegacyMigration::run(setup());

    EXPECT_EQ(messages(), (std::vector<std::string>{kSettingsNotice, kRunningNotice}));
    EXPECT_EQ(domain("quorvantis")->size(), 41u);
    EXPECT_TRUE(domain("zeltravine")->contains("quorvantis.migrated"));
    EXPECT_TRUE(fs::exists(dataFolder("Zeltravine") / "sites.json"));
    EXPECT_FALSE(fs::exists(dataFolder("Quorvantis")));

    // Once it has ended, the next start moves the folder and copies nothing again.
    fs::remove_all(procRoot() / "400");
    LegacyMigration::messages().clear();
    LegacyMigration::run(setup());
    EXPECT_EQ(messages(), std::vector<std::string>{kFolderNotice});
    EXPECT_TRUE(fs::exists(dataFolder("Quorvantis") / "sites.json"));
}

// Any other program (a self-test copy, a test program, a renamed build) touches nothing.
TEST_F(RunTest, ForeignProgramTouchesNothing) {
    const std::optional<std::string> names[] = {
        "QuorvantisSelftest-AB12CD34", "Quorvantis", "quorvantis2", "zeltravine", "", std::nullopt};
    setDomain("zeltravine", numbered(40));
    makeLegacyDataFolder();
    for (const auto& name : names) {
        SCOPED_TRACE(name.value_or("<none>"));
        LegacyMigration::run(setup(name));

        EXPECT_TRUE(messages().empty());
        EXPECT_FALSE(domainFileExists("quorvantis"));
        EXPECT_EQ(domain("zeltravine"), numbered(40));
        EXPECT_TRUE(fs::exists(dataFolder("Zeltravine")));
        EXPECT_FALSE(fs::exists(dataFolder("Quorvantis")));
    }
}

// The real entry point asks for the running program's name: here it is the test program.
TEST_F(RunTest, TestProgramIsNotTheApplication) {
    setDomain("zeltravine", numbered(40));
    makeLegacyDataFolder();

    LegacyMigration::run();

    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(domainFileExists("quorvantis"));
    EXPECT_EQ(domain("zeltravine"), numbered(40));
    EXPECT_TRUE(fs::exists(dataFolder("Zeltravine")));
}

}  // namespace
}  // namespace qv::testing
