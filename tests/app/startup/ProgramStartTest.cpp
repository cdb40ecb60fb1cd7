// Runs the program itself: the sandbox, the option dispatch and the headless start.
#include "support/TestPaths.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string program = std::string(QV_BINARY_DIR) + "/quorvantis";

struct Result {
    int status = -1;
    std::string out;  // standard output and standard error together
};

Result runProgram(const std::string& args, const std::string& env = "") {
    Result r;
    FILE* p = popen(("env -u DISPLAY -u WAYLAND_DISPLAY " + env + " " + program + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<fs::path> sandboxFolders(const fs::path& tmp) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().string().rfind("QuorvantisSelftest-", 0) == 0) found.push_back(e.path());
    return found;
}

}  // namespace

TEST(ProgramStart, UnknownOptionIsReportedWithStatusTwo) {
    const auto r = runProgram("--foo");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Unbekannte oder unvollständige Option: --foo – Oberfläche wird nicht gestartet\n");
}

TEST(ProgramStart, SelftestsRunInTheSandboxAndLeaveNothingBehind) {
    struct Case {
        const char* option;
        int status;
        const char* outputEnd;
    } cases[] = {
        {"--selftest-gibt-es-nicht", 2, "--selftest-gibt-es-nicht – Oberfläche wird nicht gestartet\n"},
        {"--selftest-migration", 0, "\nÜbernahme: ALLES OK\n"},
    };
    const fs::path config = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quorvantis";
    for (const auto& c : cases) {
        // A temporary folder of its own, so that sandboxes of tests running meanwhile don't count.
        const fs::path tmp = fs::temp_directory_path() / ("qv-sandbox-test-" + std::to_string(getpid()));
        fs::create_directories(tmp);
        const auto r = runProgram(c.option, "TMPDIR=" + tmp.string());
        EXPECT_EQ(r.status, c.status) << c.option;
        const std::string end = c.outputEnd;
        EXPECT_TRUE(r.out.size() >= end.size() && r.out.compare(r.out.size() - end.size(), end.size(), end) == 0)
            << r.out;
        EXPECT_TRUE(sandboxFolders(tmp).empty()) << c.option;
        fs::remove_all(tmp);
        if (fs::exists(config))
            for (const auto& e : fs::directory_iterator(config)) {
                const auto name = e.path().filename().string();
                EXPECT_EQ(name.rfind("QuorvantisSelftest-", 0), std::string::npos) << e.path();
                EXPECT_EQ(name.find(".selftest."), std::string::npos) << e.path();
            }
    }
}

TEST(ProgramStart, ResolvedProblemsSuiteEndsWithItsVerdict) {
    const auto r = runProgram("--selftest-behoben");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ALLES OK\n");
}

TEST(ProgramStart, HeadlessRunEndsCleanlyOnSigterm) {
    if (!fs::exists(program)) GTEST_SKIP() << "program not built: " << program;
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    close(err[1]);
    // The program says when it runs; only then is SIGTERM its request to end (bounded wait).
    std::string said;
    pollfd pfd{err[0], POLLIN, 0};
    while (said.find("ohne Bildschirm") == std::string::npos && poll(&pfd, 1, 10000) > 0) {
        char buf[256];
        const ssize_t n = read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(said.find("ohne Bildschirm"), std::string::npos) << said;
    kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    qvtest::waitFor(
        [&] {
            if (done == 0) done = waitpid(pid, &status, WNOHANG);
            return done != 0;
        },
        std::chrono::seconds(10));
    close(err[0]);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "program did not end after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The start wrote the migration marker into the program's own settings domain; it is on disk.
    const fs::path settings = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quorvantis" / "quorvantis.json";
    std::ifstream in(settings);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("legacy.migrated"), std::string::npos) << settings;
}
