#include "platform/RunLoopMainQueue.h"

#include <algorithm>
#include <stdexcept>

namespace qv {

namespace {

FakeClock* fakeClock() { return dynamic_cast<FakeClock*>(&clock()); }

// With a fake clock nothing becomes due by waiting; the loop still looks now and then, in case a
// test moves the fake clock itself instead of calling advance().
constexpr auto kFakeClockPoll = std::chrono::milliseconds(10);

// Waits are cut to an hour so that a far-away due time cannot overflow the wait's deadline.
Clock::Duration boundedWait(Clock::Duration wait) { return std::min<Clock::Duration>(wait, std::chrono::hours(1)); }

}  // namespace

RunLoopMainQueue::RunLoopMainQueue() : owner_(std::this_thread::get_id()) {}

RunLoopMainQueue::~RunLoopMainQueue() {
    retire();
    std::lock_guard lock(mutex_);  // waits for a post that is still on its way out
}

void RunLoopMainQueue::enqueue(Clock::MonotonicTime due, Item item) {
    // Notified under the lock: once the loop has seen the item, the poster no longer touches the
    // queue, so the queue may be destroyed right after the work ran.
    std::lock_guard lock(mutex_);
    items_.emplace(Key{due, nextSeq_++}, std::move(item));
    wake_.notify_all();
}

void RunLoopMainQueue::post(std::function<void()> work) {
    enqueue(clock().monotonicNow(), Item{std::move(work), {}});
}

TimerHandle RunLoopMainQueue::postAfter(Clock::Duration delay, std::function<void()> work) {
    auto handle = TimerHandle::make();
    const auto now = clock().monotonicNow();
    // Saturate: an enormous delay must not wrap around into the past.
    const auto due = delay >= Clock::MonotonicTime::max() - now ? Clock::MonotonicTime::max()
                                                                 : now + std::max(delay, Clock::Duration::zero());
    enqueue(due, Item{std::move(work), handle});
    return handle;
}

bool RunLoopMainQueue::isCurrent() const { return owner_.load() == std::this_thread::get_id(); }

void RunLoopMainQueue::bindToThisThread() { owner_.store(std::this_thread::get_id()); }

bool RunLoopMainQueue::runOneDue(Clock::MonotonicTime now) {
    Item item;
    {
        std::lock_guard lock(mutex_);
        for (;;) {
            if (items_.empty() || items_.begin()->first.first > now) return false;
            auto node = items_.extract(items_.begin());
            if (node.mapped().handle.isCancelled()) continue;
            item = std::move(node.mapped());
            break;
        }
    }
    // Checked again outside the lock: work that ran just before may have cancelled this timer.
    if (!item.handle.isCancelled()) item.work();
    return true;
}

std::size_t RunLoopMainQueue::drain() {
    bindToThisThread();
    std::size_t count = 0;
    while (runOneDue(clock().monotonicNow())) ++count;
    return count;
}

void RunLoopMainQueue::advance(Clock::Duration duration) {
    FakeClock* fake = fakeClock();
    if (!fake) throw std::logic_error("RunLoopMainQueue::advance braucht eine FakeClock");
    bindToThisThread();
    const auto target = fake->monotonicNow() + std::max(duration, Clock::Duration::zero());
    for (;;) {
        drain();
        Clock::MonotonicTime next;
        {
            std::lock_guard lock(mutex_);
            auto it = items_.begin();
            while (it != items_.end() && it->second.handle.isCancelled()) it = items_.erase(it);
            if (it == items_.end() || it->first.first > target) break;
            next = it->first.first;
        }
        fake->advance(next - fake->monotonicNow());
    }
    fake->advance(target - fake->monotonicNow());
    drain();
}

void RunLoopMainQueue::runFor(Clock::Duration duration) {
    if (fakeClock()) {
        advance(duration);
        return;
    }
    bindToThisThread();
    const auto deadline = clock().monotonicNow() + duration;
    for (;;) {
        drain();
        const auto now = clock().monotonicNow();
        if (now >= deadline) return;
        std::unique_lock lock(mutex_);
        auto until = deadline;
        if (!items_.empty()) until = std::min(until, items_.begin()->first.first);
        if (until > now) wake_.wait_for(lock, boundedWait(until - now));
    }
}

bool RunLoopMainQueue::runUntil(const std::function<bool()>& done, Clock::Duration timeout) {
    bindToThisThread();
    const auto realDeadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (runOneDue(clock().monotonicNow())) {
            if (done()) return true;
        }
        if (done()) return true;
        const auto realNow = std::chrono::steady_clock::now();
        if (realNow >= realDeadline) return false;
        Clock::Duration wait = realDeadline - realNow;
        std::unique_lock lock(mutex_);
        if (fakeClock()) {
            wait = std::min<Clock::Duration>(wait, kFakeClockPoll);
        } else if (!items_.empty()) {
            wait = std::min(wait, items_.begin()->first.first - clock().monotonicNow());
        }
        if (wait > Clock::Duration::zero()) wake_.wait_for(lock, boundedWait(wait));
    }
}

void RunLoopMainQueue::run() {
    bindToThisThread();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        if (runOneDue(clock().monotonicNow())) continue;
        std::unique_lock lock(mutex_);
        if (stopRequested_) continue;
        if (fakeClock()) {
            wake_.wait_for(lock, kFakeClockPoll);
        } else if (items_.empty()) {
            wake_.wait(lock);
        } else {
            const auto wait = items_.begin()->first.first - clock().monotonicNow();
            if (wait > Clock::Duration::zero()) wake_.wait_for(lock, boundedWait(wait));
        }
    }
}

void RunLoopMainQueue::stop() {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    wake_.notify_all();
}

std::size_t RunLoopMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [key, item] : items_)
        if (!item.handle.isCancelled()) ++count;
    return count;
}

}  // namespace qv
