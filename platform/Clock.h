#pragma once
// The one source of "now" for the whole program. Every timer, delay and time stamp asks qv::clock(),
// so tests can swap in a FakeClock and move time by hand instead of sleeping.
//
//   auto stamp = qv::clock().now();                 // wall time (dates shown or stored)
//   auto t0    = qv::clock().monotonicNow();        // for measuring intervals and scheduling
//
//   qv::FakeClock fake;                             // in a test
//   qv::ScopedClock use(fake);                      // qv::clock() is `fake` until `use` ends
//   fake.advance(std::chrono::seconds(30));
#include <chrono>
#include <mutex>
#include <optional>

namespace qv {

class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;
    using MonotonicTime = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    virtual MonotonicTime monotonicNow() const = 0;
};

// The real clocks of the system.
class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
};

// A clock that stands still until told to move. Thread-safe.
// It starts at 2024-01-01 00:00:00 UTC; both times move together with advance().
class FakeClock final : public Clock {
public:
    FakeClock();
    explicit FakeClock(WallTime start);

    WallTime now() const override;
    MonotonicTime monotonicNow() const override;

    void advance(Duration step);     // negative steps are ignored: monotonic time never runs back
    void setNow(WallTime wall);      // moves wall time only (like the user setting the system clock)

private:
    mutable std::mutex mutex_;
    WallTime wall_;
    MonotonicTime monotonic_;
};

// The process-wide current clock; a SystemClock unless replaced.
Clock& clock();
// Replaces the current clock (nullptr: back to the system clock). The caller keeps `replacement`
// alive while it is installed. Set it before anything schedules timers: deadlines taken from one
// clock mean nothing to another.
void setClock(Clock* replacement);

// Installs a clock for the lifetime of the guard and restores the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// A duration from seconds given as a floating-point number (the form settings and protocols use).
Clock::Duration fromSeconds(double seconds);
double toSeconds(Clock::Duration duration);

// Stored dates. The reference date is 2001-01-01 00:00:00 UTC (Unix time 978307200); dates in
// stored JSON count seconds from there unless a format names another origin.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

double toReferenceSeconds(Clock::WallTime time);
double toUnixSeconds(Clock::WallTime time);
// No value for a non-finite number or one outside the range of the system clock (about ±292 years).
std::optional<Clock::WallTime> fromReferenceSeconds(double seconds);
std::optional<Clock::WallTime> fromUnixSeconds(double seconds);

}  // namespace qv
