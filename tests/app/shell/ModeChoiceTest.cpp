// The operating-mode rules (titles, what a choice leads to, the questions, storing the mode) and
// the relaunch script, which starts the program again only after the old process has ended.
#include "Quorvantis/shell/ModeChoice.h"
#include "Quorvantis/shell/Relaunch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/UserDefaults.h"

namespace qv {
namespace {

TEST(ModeChoice, TitlesMarkTheRunningMode) {
    EXPECT_EQ(ModeChoice::standaloneTitle(false), "✓ Eigenständig – dieser Rechner überwacht selbst");
    EXPECT_EQ(ModeChoice::clientTitle(false), "Client – nur den Server fernsteuern …");
    EXPECT_EQ(ModeChoice::standaloneTitle(true), "Eigenständig – dieser Rechner überwacht selbst");
    EXPECT_EQ(ModeChoice::clientTitle(true), "✓ Client – nur den Server fernsteuern …");
}

TEST(ModeChoice, WhatAChoiceLeadsTo) {
    using S = ModeChoice::Step;
    const std::optional<std::string> none, url = "http://10.0.0.5:8470";
    struct Case {
        bool client, running;
        std::optional<std::string> url;
        S step;
    };
    for (const auto& c : std::vector<Case>{{false, false, url, S::nothing},
                                           {true, true, none, S::nothing},
                                           {true, false, none, S::serverMissing},
                                           {true, false, url, S::confirm},
                                           {false, true, none, S::confirm}})
        EXPECT_EQ(ModeChoice::choose(c.client, c.running, c.url), c.step) << c.client << c.running;
    EXPECT_EQ(ModeChoice::confirmation(true, url).message, "Diesen Rechner als Client nutzen?");
    EXPECT_TRUE(ModeChoice::confirmation(true, url).informative.ends_with("gelten für den Server 10.0.0.5."));
    EXPECT_TRUE(ModeChoice::confirmation(true, none).informative.ends_with("gelten für den Server ."));
    EXPECT_EQ(ModeChoice::confirmation(false, url).message, "Wieder eigenständig überwachen?");
    EXPECT_EQ(ModeChoice::serverMissing().message, "Noch kein Server gekoppelt");
    ModeChoice::store(true);
    EXPECT_TRUE(UserDefaults::standard().boolValue("client.active"));
    ModeChoice::store(false);
    EXPECT_FALSE(UserDefaults::standard().boolValue("client.active", true));
}

TEST(Relaunch, ScriptRunsTheProgramOnlyAfterTheOldProcessEnded) {
    namespace fs = std::filesystem;
    const auto marker = fs::temp_directory_path() / ("qv-relaunch-" + std::to_string(::getpid()));
    fs::remove(marker);
    const pid_t old = ::fork();
    if (old == 0) {
        ::pause();
        ::_exit(0);
    }
    // The "program" writes the marker; an argument with a quote stays one word.
    const auto script = Relaunch::script(old, "/bin/sh", {"-c", "echo \"it's\" > '" + marker.string() + "'"});
    const pid_t waiter = ::fork();
    if (waiter == 0) {
        ::execl("/bin/sh", "sh", "-c", script.c_str(), nullptr);
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(marker));  // the old process still runs
    ::kill(old, SIGTERM);
    ::waitpid(old, nullptr, 0);
    int status = 0;
    ::waitpid(waiter, &status, 0);  // the script ends after running the program
    EXPECT_TRUE(fs::exists(marker));
    fs::remove(marker);
}

}  // namespace
}  // namespace qv
