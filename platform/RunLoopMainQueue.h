#pragma once
// A plain run loop that serves as the main queue of headless runs and unit tests.
//
// Time comes from qv::clock(). With a FakeClock installed the loop runs in virtual time: nothing
// becomes due by waiting; advance(d) moves the fake clock forward and runs each timer at its own
// due time, in order, so a 30-second delay takes no real time in a test:
//
//   qv::FakeClock fake;  qv::ScopedClock useFake(fake);
//   qv::RunLoopMainQueue loop;  qv::ScopedMainQueue useLoop(loop);
//   model.start();                                  // schedules a 30 s timer
//   loop.advance(std::chrono::seconds(30));         // the timer has fired
//
// The thread that owns the loop (isCurrent() is true there) is the one that created it, and then
// whichever thread last called run(), runFor(), runUntil(), drain() or advance().
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/MainQueue.h"

namespace qv {

class RunLoopMainQueue final : public MainQueue {
public:
    RunLoopMainQueue();
    ~RunLoopMainQueue() override;  // work still queued is dropped unrun
    RunLoopMainQueue(const RunLoopMainQueue&) = delete;
    RunLoopMainQueue& operator=(const RunLoopMainQueue&) = delete;

    void post(std::function<void()> work) override;
    TimerHandle postAfter(Clock::Duration delay, std::function<void()> work) override;
    bool isCurrent() const override;

    // Runs work as it becomes due until stop() is called (from the work itself or another thread).
    // A stop() that arrives while the loop is not running ends the next run() at once.
    void run();
    void stop();

    // Runs the loop for `duration` of the current clock; with a FakeClock this is advance(duration).
    void runFor(Clock::Duration duration);

    // Runs the loop until `done()` is true (checked after each work item and before waiting) or
    // `timeout` of real time has passed; returns the last answer of `done()`. The timeout only
    // bounds the wait for work from other threads: with a FakeClock virtual time does not move here.
    bool runUntil(const std::function<bool()>& done, Clock::Duration timeout);

    // Runs everything that is due now, including work posted by that work. Returns how many ran.
    std::size_t drain();

    // Virtual time: moves the installed FakeClock forward by `duration`, running every timer that
    // falls due on the way at its due time (the clock shows that time while it runs), then drains.
    // Throws std::logic_error when the current clock is not a FakeClock.
    void advance(Clock::Duration duration);

    // Work waiting to run, due or not (cancelled timers are not counted).
    std::size_t pendingCount() const;

private:
    struct Item {
        std::function<void()> work;
        TimerHandle handle;  // invalid for plain posts
    };
    using Key = std::pair<Clock::MonotonicTime, std::uint64_t>;  // due time, then posting order

    void enqueue(Clock::MonotonicTime due, Item item);
    bool runOneDue(Clock::MonotonicTime now);  // false when nothing is due at `now`
    void bindToThisThread();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Item> items_;
    std::uint64_t nextSeq_ = 0;
    bool stopRequested_ = false;
    std::atomic<std::thread::id> owner_;
};

}  // namespace qv
