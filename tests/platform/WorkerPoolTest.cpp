#include "platform/WorkerPool.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/RunLoopMainQueue.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

namespace qv {
namespace {

// A result that comes back after its queue is gone (the program ends while a worker is busy) is
// dropped instead of being posted into a destroyed queue.
TEST(WorkerPool, AResultForAQueueThatIsGoneIsDropped) {
    auto queue = std::make_unique<RunLoopMainQueue>();
    EXPECT_TRUE(postIfAlive(*queue, [] {}));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto finished = std::make_shared<std::promise<void>>();
    auto workDone = finished->get_future();
    auto completed = std::make_shared<std::atomic<bool>>(false);
    runInBackground(
        [released, finished] {
            released.wait();
            finished->set_value();
            return 7;
        },
        [completed](int) { completed->store(true); }, *queue);
    MainQueue* gone = queue.get();
    queue.reset();
    release.set_value();
    ASSERT_EQ(workDone.wait_for(10s), std::future_status::ready);
    // The completion would have been posted right after the work returned.
    RunLoopMainQueue other;
    qvtest::waitFor([&] { return completed->load(); }, 200ms, 10ms);
    EXPECT_FALSE(completed->load());
    if (gone != &other) {
        EXPECT_FALSE(postIfAlive(*gone, [] {}));
    }
}

TEST(WorkerPool, RunsEveryItemOnItsOwnThreads) {
    WorkerPool pool(3, "test.pool");
    EXPECT_EQ(pool.threadCount(), 3u);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    std::promise<void> all;
    constexpr int kItems = 200;
    for (int i = 0; i < kItems; ++i)
        pool.async([&] {
            EXPECT_TRUE(pool.isWorkerThread());
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            if (++done == kItems) all.set_value();
        });
    ASSERT_EQ(all.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(pool.isWorkerThread());
}

TEST(WorkerPool, AnEscapingExceptionDoesNotStopThePool) {
    WorkerPool pool(1, "test.throw");
    std::promise<void> after;
    ::testing::internal::CaptureStderr();
    pool.async([] { throw std::runtime_error("kaputt"); });
    pool.async([&] { after.set_value(); });
    const auto status = after.get_future().wait_for(10s);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, std::future_status::ready);
    EXPECT_NE(err.find("kaputt"), std::string::npos);
}

TEST(WorkerPool, DestructionDropsWorkThatHasNotStarted) {
    std::atomic<int> ran{0};
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<void> started;
    {
        WorkerPool pool(1, "test.drop");
        pool.async([&, gate] {
            started.set_value();
            gate.wait();
            ++ran;
        });
        for (int i = 0; i < 10; ++i) pool.async([&] { ran += 100; });
        ASSERT_EQ(started.get_future().wait_for(10s), std::future_status::ready);
        std::thread opener([&] {
            std::this_thread::sleep_for(10ms);
            release.set_value();
        });
        opener.detach();
    }  // waits for the running item only
    EXPECT_EQ(ran.load(), 1);
}

class RunInBackground : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

TEST_F(RunInBackground, WorkRunsOffTheMainQueueAndItsResultComesBackOnIt) {
    std::optional<bool> workOnMain;
    std::optional<bool> completionOnMain;
    std::string result;
    runInBackground(
        [&] {
            workOnMain = loop.isCurrent();
            return std::string("fertig");
        },
        [&](std::string text) {
            completionOnMain = loop.isCurrent();
            result = std::move(text);
        });
    ASSERT_TRUE(loop.runUntil([&] { return !result.empty(); }, 10s));
    EXPECT_EQ(workOnMain, false);
    EXPECT_EQ(completionOnMain, true);
    EXPECT_EQ(result, "fertig");
}

TEST_F(RunInBackground, MoveOnlyResultsAndVoidWork) {
    std::unique_ptr<int> received;
    bool voidDone = false;
    runInBackground([] { return std::make_unique<int>(42); }, [&](std::unique_ptr<int> value) { received = std::move(value); });
    runInBackground([] {}, [&] { voidDone = true; });
    ASSERT_TRUE(loop.runUntil([&] { return received && voidDone; }, 10s));
    EXPECT_EQ(*received, 42);
}

TEST_F(RunInBackground, ThrowingWorkSkipsTheCompletion) {
    bool completed = false;
    std::atomic<bool> threw{false};
    bool later = false;
    ::testing::internal::CaptureStderr();
    runInBackground(
        [&]() -> int {
            threw = true;
            throw std::runtime_error("Rechnung fehlgeschlagen");
        },
        [&](int) { completed = true; });
    runInBackground([] { return 1; }, [&](int) { later = true; });
    EXPECT_TRUE(loop.runUntil([&] { return threw && later; }, 10s));
    // Whatever the failing job might still post would arrive within this short extra wait.
    EXPECT_FALSE(loop.runUntil([&] { return completed; }, 50ms));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace qv
