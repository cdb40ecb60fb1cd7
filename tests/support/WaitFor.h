#pragma once
// Waiting for something another thread or process does: poll the condition at a fixed pace until
// it holds or the bound has passed, never longer. Tests assert the answer, never how long it took.
//
//   ASSERT_TRUE(qvtest::waitFor([&] { return done.load(); }, std::chrono::seconds(5)));
//
// Work on a RunLoopMainQueue is waited for with its runUntil(), which runs the queue meanwhile;
// work on another event loop (Qt's) with waitRunning() and a step that gives the loop a turn.
#include <chrono>
#include <thread>

namespace qvtest {

// Polls `condition` every `interval` until it holds or `limit` has passed; its last answer.
template <typename Condition>
bool waitFor(Condition&& condition, std::chrono::milliseconds limit,
             std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return condition();
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// Runs `step` (an event loop's turn, which waits a little for work itself) until `condition`
// holds or `limit` has passed; the condition's last answer.
template <typename Condition, typename Step>
bool waitRunning(Condition&& condition, std::chrono::milliseconds limit, Step&& step) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < until) step();
    return condition();
}

}  // namespace qvtest
