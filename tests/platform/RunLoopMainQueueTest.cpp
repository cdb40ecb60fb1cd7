#include "platform/RunLoopMainQueue.h"
#include "support/WaitFor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace qv {
namespace {

// A run loop in virtual time, installed as the process's main queue.
class VirtualTimeLoop : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    Clock::MonotonicTime start = fake.monotonicNow();

    Clock::Duration elapsed() const { return fake.monotonicNow() - start; }
};

TEST_F(VirtualTimeLoop, TimersFireInDueOrderAtTheirOwnTime) {
    std::vector<std::pair<std::string, Clock::Duration>> fired;
    auto record = [&](std::string name) { return [&, name] { fired.emplace_back(name, elapsed()); }; };
    mainQueue().postAfter(30s, record("30s"));
    mainQueue().postAfter(5s, record("5s-a"));
    mainQueue().postAfter(10s, record("10s"));
    mainQueue().postAfter(5s, record("5s-b"));  // same due time: posting order

    loop.advance(29s);
    const std::vector<std::pair<std::string, Clock::Duration>> early{{"5s-a", 5s}, {"5s-b", 5s}, {"10s", 10s}};
    EXPECT_EQ(fired, early);

    loop.advance(1s);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3], std::make_pair(std::string("30s"), Clock::Duration(30s)));
    EXPECT_EQ(elapsed(), 30s);
}

TEST_F(VirtualTimeLoop, PostsRunFirstInFifoOrderAndWorkPostedByATimerRunsBeforeLaterTimers) {
    std::vector<std::string> order;
    loop.postAfter(2s, [&] {
        order.push_back("timer 2s");
        loop.post([&] { order.push_back("posted by timer"); });
    });
    loop.postAfter(3s, [&] { order.push_back("timer 3s"); });
    loop.post([&] { order.push_back("post 1"); });
    loop.post([&] { order.push_back("post 2"); });

    loop.advance(5s);
    EXPECT_EQ(order, (std::vector<std::string>{"post 1", "post 2", "timer 2s", "posted by timer", "timer 3s"}));
}

TEST_F(VirtualTimeLoop, CancelledTimersNeverRun) {
    int ran = 0;
    auto first = loop.postAfter(1s, [&] { ran += 1; });
    auto cancelledAtOnce = loop.postAfter(2s, [&] { ran += 100; });
    auto cancelledByTimer = loop.postAfter(3s, [&] { ran += 1000; });
    loop.postAfter(2500ms, [cancelledByTimer] { cancelledByTimer.cancel(); });
    cancelledAtOnce.cancel();
    EXPECT_EQ(loop.pendingCount(), 3u);

    loop.advance(10s);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(loop.pendingCount(), 0u);
    first.cancel();  // cancelling after it ran is harmless
}

TEST_F(VirtualTimeLoop, CancelFromAnEarlierTimerAtTheSameDueTime) {
    bool secondRan = false;
    TimerHandle second;
    loop.postAfter(1s, [&] { second.cancel(); });
    second = loop.postAfter(1s, [&] { secondRan = true; });
    loop.advance(1s);
    EXPECT_FALSE(secondRan);
}

TEST_F(VirtualTimeLoop, DrainRunsOnlyWhatIsDueNow) {
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.postAfter(0s, [&] { ++ran; });
    loop.postAfter(1ms, [&] { ++ran; });
    EXPECT_EQ(loop.drain(), 2u);
    EXPECT_EQ(ran, 2);
    fake.advance(1ms);  // the clock moved by hand: drain picks the timer up
    EXPECT_EQ(loop.drain(), 1u);
    EXPECT_EQ(ran, 3);
}

TEST_F(VirtualTimeLoop, RunForAdvancesVirtualTime) {
    bool fired = false;
    loop.postAfter(1h, [&] { fired = true; });
    loop.runFor(1h);
    EXPECT_TRUE(fired);
    EXPECT_EQ(elapsed(), 1h);
}

TEST_F(VirtualTimeLoop, RunUntilWaitsForWorkFromOtherThreads) {
    std::atomic<int> count{0};
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) mainQueue().post([&] { count.fetch_add(1); });
        });
    const bool done = loop.runUntil([&] { return count.load() == kThreads * kEach; }, 10s);
    for (auto& t : threads) t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(count.load(), kThreads * kEach);
}

TEST_F(VirtualTimeLoop, PostsFromOneThreadKeepTheirOrder) {
    std::vector<int> seen;
    std::thread producer([&] {
        for (int i = 0; i < 500; ++i) loop.post([&, i] { seen.push_back(i); });
    });
    producer.join();
    loop.drain();
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[i], i);
}

TEST_F(VirtualTimeLoop, IsCurrentOnlyOnTheLoopThread) {
    EXPECT_TRUE(loop.isCurrent());
    bool otherThread = true;
    std::thread([&] { otherThread = loop.isCurrent(); }).join();
    EXPECT_FALSE(otherThread);

    bool insideWork = false;
    loop.post([&] { insideWork = mainQueue().isCurrent(); });
    loop.drain();
    EXPECT_TRUE(insideWork);
}

TEST_F(VirtualTimeLoop, StopFromInsideWorkEndsRun) {
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.post([&] {
        ++ran;
        loop.stop();
    });
    loop.post([&] { ++ran; });
    loop.run();
    EXPECT_EQ(ran, 2);
    loop.drain();
    EXPECT_EQ(ran, 3);
}

TEST(RunLoopMainQueue, RunWithTheRealClockServesTimersAndStopsFromAnotherThread) {
    RunLoopMainQueue loop;
    std::atomic<bool> timerFired{false};
    loop.postAfter(5ms, [&] { timerFired = true; });
    std::thread stopper([&] {
        // Bounded: give up after about five seconds.
        qvtest::waitFor([&] { return timerFired.load(); }, 5s, 1ms);
        loop.stop();
    });
    loop.run();
    stopper.join();
    EXPECT_TRUE(timerFired);
}

TEST(RunLoopMainQueue, RunUntilWithTheRealClockFiresDueTimers) {
    RunLoopMainQueue loop;
    bool fired = false;
    loop.postAfter(2ms, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 10s));
}

TEST(RunLoopMainQueue, RunUntilGivesUpAfterTheTimeout) {
    RunLoopMainQueue loop;
    EXPECT_FALSE(loop.runUntil([] { return false; }, 20ms));
}

TEST(RunLoopMainQueue, AdvanceNeedsAFakeClock) {
    RunLoopMainQueue loop;
    EXPECT_THROW(loop.advance(1s), std::logic_error);
}

TEST(RunLoopMainQueue, HugeDelaysNeitherOverflowNorFire) {
    FakeClock fake;
    ScopedClock useFake(fake);
    RunLoopMainQueue loop;
    bool fired = false;
    loop.postAfter(Clock::Duration::max(), [&] { fired = true; });
    loop.postAfter(-5s, [&] {});  // a negative delay counts as zero
    loop.advance(24h * 365);
    EXPECT_FALSE(fired);
    EXPECT_EQ(loop.pendingCount(), 1u);
}

TEST(MainQueueInstallation, TheBuiltInQueueIsUsedUntilOneIsInstalled) {
    MainQueue* builtIn = &mainQueue();
    EXPECT_NE(dynamic_cast<RunLoopMainQueue*>(builtIn), nullptr);
    RunLoopMainQueue mine;
    {
        ScopedMainQueue use(mine);
        EXPECT_EQ(&mainQueue(), &mine);
    }
    EXPECT_EQ(&mainQueue(), builtIn);
}

}  // namespace
}  // namespace qv
