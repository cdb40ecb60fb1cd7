#include "platform/RepeatingTimer.h"

#include <algorithm>
#include <mutex>

#include "platform/MainQueue.h"

namespace qv {

struct RepeatingTimer::State : std::enable_shared_from_this<State> {
    MainQueue* queue = nullptr;
    Clock::Duration interval{};
    std::mutex mutex;
    std::function<void()> fire;  // released on cancel, so captured objects are freed at once
    TimerHandle pending;
    Clock::MonotonicTime nextDue;
    bool cancelled = false;

    void schedule() {
        // Called with `mutex` held.
        const auto now = clock().monotonicNow();
        if (nextDue <= now) nextDue = now + interval;  // late: skip the missed ticks
        std::weak_ptr<State> weak = shared_from_this();
        pending = queue->postAfter(nextDue - now, [weak] {
            if (auto self = weak.lock()) self->tick();
        });
    }

    void tick() {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            if (cancelled) return;
            // A copy: the callback may cancel the timer, which releases `fire` while the copy runs.
            work = fire;
        }
        work();
        std::lock_guard lock(mutex);
        if (cancelled) return;
        nextDue += interval;
        schedule();
    }

    void cancel() {
        std::function<void()> released;
        {
            std::lock_guard lock(mutex);
            if (cancelled) return;
            cancelled = true;
            pending.cancel();
            released = std::move(fire);
        }
        // `released` is destroyed here, outside the lock, in case its captures own this timer.
    }
};

RepeatingTimer::RepeatingTimer(Clock::Duration interval, std::function<void()> fire)
    : RepeatingTimer(mainQueue(), interval, std::move(fire)) {}

RepeatingTimer::RepeatingTimer(MainQueue& queue, Clock::Duration interval, std::function<void()> fire)
    : state_(std::make_shared<State>()) {
    state_->queue = &queue;
    // A zero interval would keep the queue busy for ever; one millisecond is the shortest tick.
    state_->interval = std::max<Clock::Duration>(interval, std::chrono::milliseconds(1));
    state_->fire = std::move(fire);
    std::lock_guard lock(state_->mutex);
    state_->nextDue = clock().monotonicNow() + state_->interval;
    state_->schedule();
}

RepeatingTimer::~RepeatingTimer() { cancel(); }

RepeatingTimer::RepeatingTimer(RepeatingTimer&& other) noexcept : state_(std::move(other.state_)) {}

RepeatingTimer& RepeatingTimer::operator=(RepeatingTimer&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void RepeatingTimer::cancel() {
    if (state_) state_->cancel();
}

bool RepeatingTimer::isActive() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->cancelled;
}

}  // namespace qv
