#pragma once
// A timer that fires again and again on a main queue until cancelled.
//
//   qv::RepeatingTimer poll(std::chrono::seconds(2), [this] { refresh(); });
//   ...
//   poll.cancel();   // or let `poll` go out of scope
//
// Ticks keep to a fixed grid (start + n * interval) so they do not drift; ticks missed while the
// queue was busy are not made up, the next one follows one interval after the late one.
// Guarantee: once cancel() has returned on the queue's thread, the callback will not run again.
// Cancelling from inside the callback is fine. Cancel or destroy a timer on the queue's thread
// (from another thread a tick already under way may still finish).
#include <functional>
#include <memory>

#include "platform/Clock.h"

namespace qv {

class MainQueue;

class RepeatingTimer {
public:
    RepeatingTimer() = default;  // inactive
    // Starts at once: the first tick comes one interval from now. Uses qv::mainQueue().
    RepeatingTimer(Clock::Duration interval, std::function<void()> fire);
    RepeatingTimer(MainQueue& queue, Clock::Duration interval, std::function<void()> fire);
    ~RepeatingTimer();

    RepeatingTimer(RepeatingTimer&& other) noexcept;
    RepeatingTimer& operator=(RepeatingTimer&& other) noexcept;  // cancels the timer it replaces
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    void cancel();
    bool isActive() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qv
