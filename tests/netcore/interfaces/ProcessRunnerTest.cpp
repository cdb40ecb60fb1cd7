// Running a program without a shell: output, exit code, time-out, start failures, and no child left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "NetCore/interfaces/ProcessRunner.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// The child has been waited for: it is neither running nor a zombie of ours.
void expectReaped(pid_t pid) {
    ASSERT_GT(pid, 0);
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A process that is not ours is gone when it has no /proc entry or is a zombie of its new parent.
bool goneWithin(pid_t pid, std::chrono::milliseconds limit) {
    return qvtest::waitFor(
        [&] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string skipPid, comm, state;
            return !(stat >> skipPid >> comm >> state) || state == "Z";
        },
        limit, 10ms);
}

TEST(ProcessRunner, CapturesStandardOutputOfArgumentsPassedWithoutShell) {
    const auto result = ProcessRunner::run("/usr/bin/printf", {"%s|", "a b", "$HOME;echo x", "*"}, 10s);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "a b|$HOME;echo x|*|");
    expectReaped(result.pid);
}

TEST(ProcessRunner, DropsStandardErrorAndReportsTheExitCode) {
    const auto result = ProcessRunner::run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, 10s);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.exitCode, 3);
    expectReaped(result.pid);
}

TEST(ProcessRunner, ReadsOutputLargerThanThePipeBuffer) {
    const auto result = ProcessRunner::run("/usr/bin/head", {"-c", "1000000", "/dev/zero"}, 20s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output.size(), 1000000u);
    expectReaped(result.pid);
}

TEST(ProcessRunner, StandardInputIsEmpty) {
    const auto result = ProcessRunner::run("/bin/sh", {"-c", "cat; echo end"}, 10s);
    EXPECT_EQ(result.output, "end\n");
    EXPECT_FALSE(result.timedOut);
}

TEST(ProcessRunner, TimeOutKillsAndReapsTheChild) {
    const struct {
        const char* label;
        std::vector<std::string> arguments;
    } cases[] = {
        {"silent", {"-c", "exec /bin/sleep 30"}},
        {"closed output", {"-c", "exec >&-; exec /bin/sleep 30"}},
        {"partial output", {"-c", "echo begun; exec /bin/sleep 30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = ProcessRunner::run("/bin/sh", c.arguments, 200ms);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.timedOut);
        EXPECT_FALSE(result.exitCode);  // killed, not exited
        expectReaped(result.pid);
        EXPECT_EQ(::kill(result.pid, 0), -1);
    }
    // What was written before the time-out is kept (a generous time-out: a loaded machine may be slow
    // to start the shell).
    EXPECT_EQ(ProcessRunner::run("/bin/sh", {"-c", "echo begun; exec /bin/sleep 30"}, 3s).output, "begun\n");
}

TEST(ProcessRunner, TimeOutAlsoEndsAHelperThatKeepsTheOutputOpen) {
    // The shell ends at once, but the sleep it started in the background holds the pipe.
    const auto result = ProcessRunner::run("/bin/sh", {"-c", "/bin/sleep 30 & echo $!"}, 300ms);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    expectReaped(result.pid);
    const pid_t helper = static_cast<pid_t>(std::atoi(result.output.c_str()));
    ASSERT_GT(helper, 0) << result.output;
    EXPECT_TRUE(goneWithin(helper, 5s)) << "helper " << helper << " still runs";
}

TEST(ProcessRunner, AProgramThatCannotStartGivesNoOutput) {
    const std::string notExecutable =
        (std::filesystem::temp_directory_path() / ("qv-not-exec-" + std::to_string(::getpid()))).string();
    std::ofstream(notExecutable) << "#!/bin/sh\necho hi\n";
    ::chmod(notExecutable.c_str(), 0644);
    for (const std::string& path : {std::string("/nonexistent/qv-no-such-program"), notExecutable,
                                    std::string("/tmp"), std::string("sh")}) {
        const auto result = ProcessRunner::run(path, {}, 2s);
        EXPECT_FALSE(result.started) << path;
        EXPECT_EQ(result.pid, 0) << path;
        EXPECT_EQ(result.output, "") << path;
        EXPECT_FALSE(result.timedOut) << path;
    }
    std::filesystem::remove(notExecutable);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child of any kind is left";
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessRunner, IgnoredSignalsOfTheCallerDoNotReachTheChild) {
    // A server ignores SIGPIPE; the child must still get the default action.
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    const auto result = ProcessRunner::run("/bin/sh", {"-c", "trap - PIPE; kill -PIPE $$; echo survived"}, 10s);
    ::sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(result.exitCode);
    expectReaped(result.pid);
}

}  // namespace
}  // namespace qv
