#include "platform/RepeatingTimer.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/RunLoopMainQueue.h"

using namespace std::chrono_literals;

namespace qv {
namespace {

class RepeatingTimerTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    Clock::MonotonicTime start = fake.monotonicNow();
    std::vector<Clock::Duration> ticks;

    std::function<void()> recordTick() {
        return [this] { ticks.push_back(fake.monotonicNow() - start); };
    }
};

TEST_F(RepeatingTimerTest, TicksOnAFixedGridEvenWhenTheCallbackTakesTime) {
    RepeatingTimer timer(2s, [this] {
        ticks.push_back(fake.monotonicNow() - start);
        fake.advance(300ms);  // slow work must not push later ticks back
    });
    loop.advance(9s);
    EXPECT_EQ(ticks, (std::vector<Clock::Duration>{2s, 4s, 6s, 8s}));
    EXPECT_TRUE(timer.isActive());
}

TEST_F(RepeatingTimerTest, MissedTicksAreNotMadeUp) {
    RepeatingTimer timer(1s, recordTick());
    fake.advance(3500ms);  // the queue was busy elsewhere for 3.5 s
    loop.drain();
    loop.advance(1s);
    EXPECT_EQ(ticks, (std::vector<Clock::Duration>{3500ms, 4500ms}));
}

TEST_F(RepeatingTimerTest, CancelStopsFurtherTicks) {
    RepeatingTimer timer(1s, recordTick());
    loop.advance(2s);
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    loop.advance(10s);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(RepeatingTimerTest, CancelFromInsideTheCallback) {
    RepeatingTimer timer;
    int count = 0;
    timer = RepeatingTimer(1s, [&] {
        if (++count == 3) timer.cancel();
    });
    loop.advance(10s);
    EXPECT_EQ(count, 3);
}

TEST_F(RepeatingTimerTest, DestroyingTheTimerCancelsItAndReleasesTheCallback) {
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owned;
    {
        RepeatingTimer timer(1s, [owned] { ++*owned; });
        owned.reset();
        loop.advance(1s);
        EXPECT_EQ(*watch.lock(), 1);
    }
    EXPECT_TRUE(watch.expired());
    loop.advance(10s);  // the queued tick finds nothing to call
}

TEST_F(RepeatingTimerTest, DestroyedFromInsideItsOwnCallback) {
    auto timer = std::make_unique<RepeatingTimer>();
    int count = 0;
    *timer = RepeatingTimer(1s, [&] {
        ++count;
        timer.reset();
    });
    loop.advance(5s);
    EXPECT_EQ(count, 1);
}

TEST_F(RepeatingTimerTest, MoveAssignmentCancelsTheReplacedTimer) {
    int a = 0, b = 0;
    RepeatingTimer timer(1s, [&] { ++a; });
    loop.advance(1s);
    timer = RepeatingTimer(1s, [&] { ++b; });
    loop.advance(3s);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

}  // namespace
}  // namespace qv
