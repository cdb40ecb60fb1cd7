#include "platform/SerialQueue.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace qv {
namespace {

TEST(SerialQueue, RunsItemsOneAfterAnotherInOrder) {
    SerialQueue queue("test.serial");
    std::vector<int> seen;  // touched only on the queue: no lock needed if the queue is serial
    std::atomic<int> running{0};
    bool overlapped = false;
    for (int i = 0; i < 300; ++i)
        queue.async([&, i] {
            if (++running > 1) overlapped = true;
            seen.push_back(i);
            --running;
        });
    queue.sync([] {});
    ASSERT_EQ(seen.size(), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, SyncFromInsideTheQueueRunsInline) {
    SerialQueue queue("test.inline");
    std::vector<std::string> order;
    queue.sync([&] {
        order.push_back("outer");
        queue.sync([&] { order.push_back("inner"); });  // would deadlock if it waited for itself
        order.push_back("after");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(SerialQueue, SyncWaitsForEarlierItemsAndPassesExceptionsBack) {
    SerialQueue queue("test.sync");
    bool earlier = false;
    queue.async([&] {
        std::this_thread::sleep_for(5ms);
        earlier = true;
    });
    bool seenEarlier = false;
    queue.sync([&] { seenEarlier = earlier; });
    EXPECT_TRUE(seenEarlier);
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(SerialQueue, IsCurrentOnlyOnItsThread) {
    SerialQueue queue("test.current");
    EXPECT_FALSE(queue.isCurrent());
    bool inside = false;
    queue.sync([&] { inside = queue.isCurrent(); });
    EXPECT_TRUE(inside);
}

TEST(SerialQueue, AnEscapingExceptionDoesNotEndTheQueue) {
    SerialQueue queue("test.throw");
    ::testing::internal::CaptureStderr();
    queue.async([] { throw std::runtime_error("Fehler im Auftrag"); });
    bool next = false;
    queue.sync([&] { next = true; });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(next);
    EXPECT_NE(err.find("Fehler im Auftrag"), std::string::npos);
}

TEST(SerialQueue, DestructionRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.drain");
        for (int i = 0; i < 50; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(SerialQueue, MayBeDestroyedByItsOwnWork) {
    auto* queue = new SerialQueue("test.self");
    std::promise<void> gate, finished;
    std::atomic<int> after{0};
    // Hold the queue until everything is queued, so the delete cannot run while we still use `queue`.
    queue->async([opened = gate.get_future().share()] { opened.wait(); });
    queue->async([queue] { delete queue; });
    queue->async([&] {
        ++after;  // queued before the delete ran: still runs, on the detached thread
        finished.set_value();
    });
    gate.set_value();
    EXPECT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(after.load(), 1);
}

}  // namespace
}  // namespace qv
