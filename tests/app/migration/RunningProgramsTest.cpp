// Finding the running program's name and counting processes by name in the proc file system.
#include "Quorvantis/migration/RunningPrograms.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {
namespace fs = std::filesystem;

class FakeProc : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("qv-proc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void add(const std::string& entry, const std::optional<std::string>& comm) const {
        fs::create_directories(root_ / entry);
        if (comm) std::ofstream(root_ / entry / "comm") << *comm;
    }
    fs::path root_;
};

TEST_F(FakeProc, CountsOnlyProcessesWithExactlyThatName) {
    add("100", "zeltravine\n");
    add("101", "zeltravine\n");
    add("102", "quorvantis\n");
    add("103", "zeltravine-old\n");
    add("104", "Zeltravine\n");
    add("105", "zeltravin\n");
    add("106", std::nullopt);         // ended while we looked
    add("107", "");                   // nothing readable
    add("net", "zeltravine\n");       // not a process
    add("12a", "zeltravine\n");       // not a process either
    std::ofstream(root_ / "108") << "zeltravine\n";  // a file, not a folder

    EXPECT_EQ(countRunningPrograms("zeltravine", root_.string()), 2u);
    EXPECT_EQ(countRunningPrograms("quorvantis", root_.string()), 1u);
    EXPECT_EQ(countRunningPrograms("", root_.string()), 0u);
    EXPECT_EQ(countRunningPrograms("zeltravine", (root_ / "missing").string()), 0u);
}

TEST_F(FakeProc, ProgramNameFromTheExecutableLink) {
    EXPECT_EQ(runningProgramName(root_.string()), std::nullopt);

    fs::create_directories(root_ / "self");
    fs::create_symlink("/opt/neu/quorvantis (deleted)", root_ / "self/exe");
    EXPECT_EQ(runningProgramName(root_.string()), "quorvantis");

    fs::remove(root_ / "self/exe");
    fs::create_symlink("/usr/bin/QuorvantisSelftest-AB12CD34", root_ / "self/exe");
    EXPECT_EQ(runningProgramName(root_.string()), "QuorvantisSelftest-AB12CD34");
}

TEST(RunningPrograms, RealProcFindsThisProgram) {
    EXPECT_EQ(runningProgramName(), "qv_app_migration_tests");
}

// A real process under a name of its own is seen while it lives and no longer once it has ended.
TEST(RunningPrograms, RealProcCountsALiveChild) {
    const std::string name = "qvmig" + std::to_string(::getpid() % 1'000'000);
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        ::prctl(PR_SET_NAME, name.c_str());
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);  // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    pollfd waitReady{ready[0], POLLIN, 0};
    const bool started = ::poll(&waitReady, 1, 5000) == 1;
    const std::size_t whileRunning = countRunningPrograms(name);
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);

    ASSERT_TRUE(started);
    EXPECT_EQ(whileRunning, 1u);
    EXPECT_EQ(countRunningPrograms(name), 0u);
}

}  // namespace
}  // namespace qv
