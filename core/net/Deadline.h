#pragma once
// The moment by which a blocking network or serial call must be done, on the monotonic clock.
// One deadline can bound a whole exchange of several waits and reads:
//
//   const auto deadline = Deadline::after(timeout);
//   while (!deadline.passed()) SocketWait::ready(fd, POLLIN, deadline.millisLeft());
#include <chrono>

namespace qv {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // `seconds` after `from` (by default now). Zero, negative or not-a-number give `from` itself,
    // a deadline that has passed at once; very long waits are capped at a year, which keeps the
    // arithmetic in range.
    static Deadline after(double seconds, Clock::time_point from = now());
    explicit Deadline(Clock::time_point at) : at_(at) {}

    // The one place the socket and serial helpers read a clock.
    static Clock::time_point now() { return Clock::now(); }

    Clock::time_point at() const { return at_; }
    bool passed() const { return now() >= at_; }
    // Whole milliseconds left, cut towards zero: 0 once passed, at most what poll accepts.
    int millisLeft() const;

private:
    Clock::time_point at_;
};

}  // namespace qv
