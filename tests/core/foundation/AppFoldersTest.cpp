#include "core/foundation/AppFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <regex>
#include <system_error>
#include <unistd.h>

#include "EnvGuard.h"
#include "support/ReadOnlyFolder.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

// Each test gets an empty application-support folder of its own; the environment is restored after.
class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        base_ = fs::temp_directory_path() /
                ("qv-appfolders-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(base_);
        fs::create_directories(base_);
        ::setenv("XDG_DATA_HOME", base_.c_str(), 1);
        ::unsetenv("QUORVANTIS_DATA");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(base_, fs::perms::owner_all, ec);
        fs::remove_all(base_, ec);
    }

    fs::path current() const { return base_ / "Quorvantis"; }
    fs::path legacy() const { return base_ / "Zeltravine"; }

    static void makeFolderWithFile(const fs::path& folder, const std::string& content) {
        fs::create_directories(folder);
        std::ofstream(folder / "marker.txt") << content;
    }
    static std::string marker(const fs::path& folder) {
        std::ifstream in(folder / "marker.txt");
        std::string text;
        std::getline(in, text);
        return text;
    }

    test::EnvGuard env_{{"XDG_DATA_HOME", "QUORVANTIS_DATA", "HOME"}};
    fs::path base_;
};

TEST_F(AppFoldersTest, NamesAreFixed) {
    EXPECT_EQ(AppFolders::name, "Quorvantis");
    EXPECT_EQ(AppFolders::legacyName, "Zeltravine");
}

TEST_F(AppFoldersTest, LocationFollowsWhatExists) {
    enum class Item { absent, folder, file };
    struct Case {
        const char* label;
        Item newItem;
        Item legacyItem;
        bool expectLegacy;
    };
    const Case cases[] = {
        {"neither", Item::absent, Item::absent, false},
        {"only legacy", Item::absent, Item::folder, true},
        {"only new", Item::folder, Item::absent, false},
        {"both", Item::folder, Item::folder, false},
        {"legacy is a file", Item::absent, Item::file, true},
        {"new is a file", Item::file, Item::folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(current());
        fs::remove_all(legacy());
        auto make = [](Item item, const fs::path& path) {
            if (item == Item::folder) fs::create_directories(path);
            if (item == Item::file) std::ofstream(path) << "x";
        };
        make(c.newItem, current());
        make(c.legacyItem, legacy());
        EXPECT_EQ(AppFolders::data(), c.expectLegacy ? legacy() : current());
    }
}

TEST_F(AppFoldersTest, LocationCreatesNothing) {
    EXPECT_EQ(AppFolders::data(), current());
    EXPECT_FALSE(fs::exists(current()));
    EXPECT_FALSE(fs::exists(legacy()));
}

TEST_F(AppFoldersTest, EnvironmentOverridesEvenWhenBothFoldersExist) {
    fs::create_directories(current());
    fs::create_directories(legacy());
    ::setenv("QUORVANTIS_DATA", "/nowhere/../given/~data/", 1);
    EXPECT_EQ(AppFolders::data().string(), "/nowhere/../given/~data/");  // unchanged, not checked
    EXPECT_FALSE(fs::exists("/nowhere"));
}

TEST_F(AppFoldersTest, EmptyEnvironmentValueCountsAsUnset) {
    fs::create_directories(legacy());
    ::setenv("QUORVANTIS_DATA", "", 1);
    EXPECT_EQ(AppFolders::data(), legacy());
}

TEST_F(AppFoldersTest, RelativeEnvironmentValueIsTakenFromTheWorkingFolder) {
    ::setenv("QUORVANTIS_DATA", "rel/daten", 1);
    EXPECT_EQ(AppFolders::data(), fs::current_path() / "rel/daten");
}

TEST_F(AppFoldersTest, WithoutUsableXdgDataHomeTheHomeFolderIsUsed) {
    ::setenv("HOME", base_.c_str(), 1);
    for (const char* xdg : {"", "relative/share"}) {
        SCOPED_TRACE(xdg);
        ::setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(AppFolders::data(), base_ / ".local/share/Quorvantis");
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppFolders::applicationSupport(), base_ / ".local/share");
}

TEST_F(AppFoldersTest, MoveWithNothingToMoveDoesNothing) {
    EXPECT_EQ(AppFolders::migrateIfNeeded(), std::nullopt);
    EXPECT_FALSE(fs::exists(current()));
    EXPECT_FALSE(fs::exists(legacy()));
}

TEST_F(AppFoldersTest, MoveTakesOverTheLegacyFolder) {
    makeFolderWithFile(legacy(), "alt");
    ASSERT_EQ(AppFolders::data(), legacy());

    ::testing::internal::CaptureStderr();
    const auto notice = AppFolders::migrateIfNeeded();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(notice, "Datenordner der Vorgängerversion übernommen");
    EXPECT_EQ(log, "Quorvantis: Datenordner " + legacy().string() + " nach " + current().string() +
                       " übernommen\n");
    EXPECT_FALSE(fs::exists(legacy()));
    EXPECT_EQ(marker(current()), "alt");
    EXPECT_EQ(AppFolders::data(), current());
    EXPECT_EQ(AppFolders::migrateIfNeeded(), std::nullopt);  // once only
}

TEST_F(AppFoldersTest, MoveLeavesBothFoldersAloneWhenBothExist) {
    makeFolderWithFile(current(), "neu");
    makeFolderWithFile(legacy(), "alt");
    EXPECT_EQ(AppFolders::migrateIfNeeded(), std::nullopt);
    EXPECT_EQ(marker(current()), "neu");
    EXPECT_EQ(marker(legacy()), "alt");
}

TEST_F(AppFoldersTest, MoveIgnoresTheEnvironmentOverride) {
    makeFolderWithFile(legacy(), "alt");
    const fs::path given = base_ / "given";
    ::setenv("QUORVANTIS_DATA", given.c_str(), 1);
    EXPECT_EQ(AppFolders::migrateIfNeeded(), "Datenordner der Vorgängerversion übernommen");
    EXPECT_EQ(marker(current()), "alt");
    EXPECT_EQ(AppFolders::data(), given);
    EXPECT_FALSE(fs::exists(given));
}

// What one attempt to move the legacy folder said: its notice and what it logged.
struct MoveAttempt {
    std::optional<std::string> notice;
    std::string log;
};

MoveAttempt attemptMove() {
    ::testing::internal::CaptureStderr();
    MoveAttempt attempt;
    attempt.notice = AppFolders::migrateIfNeeded();
    attempt.log = ::testing::internal::GetCapturedStderr();
    return attempt;
}

// A failed move names the error number, logs the system's text and keeps the legacy folder in use.
void expectFailedMove(const MoveAttempt& attempt, const fs::path& legacyFolder, const fs::path& newFolder,
                      std::initializer_list<int> allowedErrors) {
    ASSERT_TRUE(attempt.notice.has_value());

    std::smatch match;
    const std::regex pattern(
        "Datenordner der Vorgängerversion konnte nicht umbenannt werden \\(Fehler ([0-9]+)\\) "
        "– der alte Datenordner wird weiter benutzt");
    ASSERT_TRUE(std::regex_match(*attempt.notice, match, pattern)) << *attempt.notice;
    const int code = std::stoi(match[1]);
    EXPECT_NE(std::find(allowedErrors.begin(), allowedErrors.end(), code), allowedErrors.end()) << code;
    EXPECT_EQ(attempt.log, "Quorvantis: Datenordner " + legacyFolder.string() + " nach " + newFolder.string() +
                               " nicht umbenannt: " + std::system_category().message(code) + "\n");

    EXPECT_EQ(AppFolders::data(), legacyFolder);
    EXPECT_TRUE(fs::exists(legacyFolder / "marker.txt"));
}

TEST_F(AppFoldersTest, FailedMoveKeepsTheLegacyFolderInUse) {
    // A dangling link at the new name: nothing "exists" there, yet the rename must not replace it.
    // This fails for root as well.
    makeFolderWithFile(legacy(), "alt");
    fs::create_symlink(base_ / "missing-target", current());
    expectFailedMove(attemptMove(), legacy(), current(), {EEXIST, ENOTDIR});
    EXPECT_TRUE(fs::is_symlink(current()));
}

TEST_F(AppFoldersTest, FailedMoveInAFolderThatCannotBeWrittenReportsTheError) {
    makeFolderWithFile(legacy(), "alt");
    // The move runs in a child that cannot write into the application-support folder; it hands
    // back the notice (one line) and the log.
    const auto run = test::runWithFolderReadOnly(base_, [] {
        const MoveAttempt attempt = attemptMove();
        return attempt.notice.value_or("(kein Hinweis)") + "\n" + attempt.log;
    });
    if (!run.ready) GTEST_SKIP() << "the folder cannot be made read-only here: " << run.output;
    const auto lineEnd = run.output.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << run.output;
    const MoveAttempt attempt{run.output.substr(0, lineEnd), run.output.substr(lineEnd + 1)};
    expectFailedMove(attempt, legacy(), current(), {run.expectedErrno});
    EXPECT_FALSE(fs::exists(current()));
    EXPECT_EQ(marker(legacy()), "alt");
}

}  // namespace
}  // namespace qv
