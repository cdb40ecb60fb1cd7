#include "platform/MainQueue.h"

#include "platform/RunLoopMainQueue.h"

#include <mutex>
#include <set>

namespace qv {

TimerHandle TimerHandle::make() {
    TimerHandle handle;
    handle.flag_ = std::make_shared<std::atomic<bool>>(false);
    return handle;
}

void TimerHandle::cancel() const {
    if (flag_) flag_->store(true, std::memory_order_release);
}

bool TimerHandle::isCancelled() const { return flag_ && flag_->load(std::memory_order_acquire); }

namespace {

std::atomic<MainQueue*> installed{nullptr};

MainQueue& builtInQueue() {
    // Never destroyed: work may still be posted while the process exits.
    static auto* queue = new RunLoopMainQueue();
    return *queue;
}

}  // namespace

namespace {

// The queues that exist. Never destroyed: workers may still post while the process exits.
struct LiveQueues {
    std::mutex mutex;
    std::set<const MainQueue*> queues;
};

LiveQueues& liveQueues() {
    static auto* live = new LiveQueues();
    return *live;
}

}  // namespace

MainQueue::MainQueue() {
    auto& live = liveQueues();
    std::lock_guard lock(live.mutex);
    live.queues.insert(this);
}

MainQueue::~MainQueue() { retire(); }

void MainQueue::retire() {
    auto& live = liveQueues();
    std::lock_guard lock(live.mutex);  // waits for a postIfAlive that is under way
    live.queues.erase(this);
}

bool postIfAlive(MainQueue& queue, std::function<void()> work) {
    auto& live = liveQueues();
    std::lock_guard lock(live.mutex);
    if (!live.queues.contains(&queue)) return false;
    queue.post(std::move(work));
    return true;
}

MainQueue& mainQueue() {
    MainQueue* queue = installed.load(std::memory_order_acquire);
    return queue ? *queue : builtInQueue();
}

void setMainQueue(MainQueue* queue) { installed.store(queue, std::memory_order_release); }

ScopedMainQueue::ScopedMainQueue(MainQueue& queue) : previous_(installed.load(std::memory_order_acquire)) {
    setMainQueue(&queue);
}

ScopedMainQueue::~ScopedMainQueue() { setMainQueue(previous_); }

}  // namespace qv
