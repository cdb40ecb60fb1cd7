#include "Quorvantis/shell/SelftestSandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qv::SelftestSandbox::run;
using qv::SelftestSandbox::wanted;

TEST(SelftestSandbox, WantedLooksOnlyAfterTheProgramPath) {
    struct Case {
        std::vector<std::string> args;
        bool wanted;
    } cases[] = {
        {{}, false},
        {{"--selftest-limits"}, false},
        {{"prog"}, false},
        {{"prog", "--foo", "-selftest"}, false},
        {{"prog", "--selftest"}, true},
        {{"prog", "x", "--selftest-limits"}, true},
        {{"prog", "--probe-irgendwas"}, true},
        {{"prog", "--probe"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(wanted(c.args), c.wanted) << ::testing::PrintToString(c.args);
}

TEST(SelftestSandbox, RunNameHasEightUpperCaseHexDigits) {
    const auto name = qv::SelftestSandbox::makeRunName();
    EXPECT_TRUE(std::regex_match(name, std::regex("QuorvantisSelftest-[0-9A-F]{8}"))) << name;
}

TEST(SelftestSandbox, RunReturnsExitCodeOrSignalStatusAndPassesExactEnvironment) {
    EXPECT_EQ(run("/bin/sh", {"-c", "exit 7"}, {}), 7);
    EXPECT_EQ(run("/bin/sh", {"-c", "kill -INT $$"}, {}), 130);
    EXPECT_EQ(run("/bin/sh", {"-c", "kill -KILL $$"}, {}), 137);
    EXPECT_EQ(run("/gibt/es/nicht", {}, {}), 3);
    // Only the given environment reaches the program.
    EXPECT_EQ(run("/bin/sh", {"-c", "[ \"$QV_X\" = \"a b\" ] && [ -z \"$HOME\" ]"}, {{"QV_X", "a b"}}), 0);
}

TEST(SelftestSandbox, SignalsToTheParentReachTheCopy) {
    // A parent process runs a copy that waits; SIGINT and SIGTERM to the parent reach the copy (130,
    // 143), and SIGALRM kills it (137).
    for (const auto& [sig, expected] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGALRM, 137}}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t parent = fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // The copy tells the test it is running, then sleeps (bounded).
            _exit(run("/bin/sh", {"-c", "echo x >&" + fd + "; exec sleep 20"}, {{"PATH", "/usr/bin:/bin"}}));
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        kill(parent, sig);
        int status = 0;
        ASSERT_EQ(waitpid(parent, &status, 0), parent);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), expected);
    }
}
