#include "platform/MainQueue.h"

#include "platform/RunLoopMainQueue.h"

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
