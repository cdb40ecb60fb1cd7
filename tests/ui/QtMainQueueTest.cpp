#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Processes Qt events until `done` or a bounded real time has passed.
bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
    return qvtest::waitRunning(done, std::chrono::milliseconds(ms),
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

}  // namespace

TEST(QtMainQueue, WorkFromOtherThreadsRunsOnTheGuiThreadInOrder) {
    qv::QtMainQueue queue;
    EXPECT_TRUE(queue.isCurrent());
    std::vector<int> order;
    std::atomic<bool> offThread{false};
    std::thread worker([&] {
        offThread = !queue.isCurrent();
        for (int i = 0; i < 5; ++i)
            queue.post([&, i] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                order.push_back(i);
            });
    });
    worker.join();
    EXPECT_TRUE(offThread);
    ASSERT_TRUE(spinUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QtMainQueue, DelayedWorkRunsUnlessCancelled) {
    qv::QtMainQueue queue;
    bool ran = false, cancelledRan = false;
    queue.postAfter(std::chrono::milliseconds(20), [&] { ran = true; });
    auto handle = queue.postAfter(std::chrono::milliseconds(10), [&] { cancelledRan = true; });
    handle.cancel();
    ASSERT_TRUE(spinUntil([&] { return ran; }));
    EXPECT_FALSE(cancelledRan);
}
