#pragma once
// Runs the current test once more in a test program of its own, for tests that move into a network
// namespace of their own: a namespace is entered by one thread and inherited only by the threads
// it starts later, so worker threads an earlier test of the same program started would still
// send from the machine's network. The child runs only this test, with QV_OWN_PROCESS set, and is
// ended after `limit`.
//
//   if (!qvtest::inOwnProcess()) return qvtest::expectPassedInOwnProcess(std::chrono::seconds(60));
//   ... isolate the network, then the test itself ...
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

inline bool inOwnProcess() { return std::getenv("QV_OWN_PROCESS") != nullptr; }

// Runs the child and reports its outcome as this test's: passed, skipped (with the child's reason)
// or failed (with its output).
inline void expectPassedInOwnProcess(std::chrono::seconds limit) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    std::array<char, 4096> self{};
    const auto length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0) << "eigenes Programm nicht gefunden";
    const std::string command = "QV_OWN_PROCESS=1 timeout -s KILL " + std::to_string(limit.count()) + " '" +
                                std::string(self.data(), static_cast<std::size_t>(length)) +
                                "' --gtest_filter='" + filter + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << "Kindprozess nicht gestartet";
    std::string output;
    std::array<char, 4096> chunk{};
    while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    if (output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace qvtest
