#pragma once
// The main queue: the one thread that owns every model. Work from other threads reaches the models
// only by posting to it. In the desktop program the main queue is the UI event loop; in headless runs
// and unit tests it is a RunLoopMainQueue (platform/RunLoopMainQueue.h). Both implement MainQueue.
//
//   qv::mainQueue().post([model] { model->apply(result); });
//   auto pending = qv::mainQueue().postAfter(std::chrono::seconds(30), [] { ... });
//   pending.cancel();
//
// Writing another implementation: run posted work in FIFO order on the owning thread, and before
// running delayed work check its TimerHandle (see TimerHandle::isCancelled) so cancel() is honoured.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/Clock.h"

namespace qv {

// Handle of one delayed work item. Copies share the same work; dropping every copy does NOT
// cancel it. cancel() called on the main queue's thread guarantees the work will not start; called
// from another thread it may race with a start that is already under way.
class TimerHandle {
public:
    TimerHandle() = default;  // refers to nothing; cancel() is a no-op
    static TimerHandle make();

    void cancel() const;
    bool isCancelled() const;
    bool isValid() const { return flag_ != nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

class MainQueue {
public:
    MainQueue();
    virtual ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Runs `work` on the main queue later, after everything posted before it. Any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the main queue once `delay` has passed on the current qv::clock(). Any thread.
    virtual TimerHandle postAfter(Clock::Duration delay, std::function<void()> work) = 0;
    // True when called on the thread that runs this queue's work.
    virtual bool isCurrent() const = 0;

protected:
    // Implementations call this first in their destructor: from then on postIfAlive() drops work
    // for this queue instead of reaching a queue that is being torn down.
    void retire();
};

// Posts `work` to `queue` unless the queue has been destroyed (or is being destroyed) meanwhile;
// false then, and the work is dropped. For results that come back from other threads, which may
// outlive the queue they were started from (a worker still busy while the program ends).
bool postIfAlive(MainQueue& queue, std::function<void()> work);

// The process-wide main queue. Until setMainQueue() installs one, a built-in RunLoopMainQueue is
// used; whoever runs the program (or a test) must then run it, e.g. with drain() or run().
MainQueue& mainQueue();
// Installs the main queue (nullptr: back to the built-in one). The caller keeps it alive while installed.
void setMainQueue(MainQueue* queue);

// Installs a main queue for the lifetime of the guard and restores the previous one afterwards.
class ScopedMainQueue {
public:
    explicit ScopedMainQueue(MainQueue& queue);
    ~ScopedMainQueue();
    ScopedMainQueue(const ScopedMainQueue&) = delete;
    ScopedMainQueue& operator=(const ScopedMainQueue&) = delete;

private:
    MainQueue* previous_;
};

}  // namespace qv
