#include "platform/Clock.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace qv {

namespace {

SystemClock& systemClock() {
    static SystemClock instance;
    return instance;
}

std::atomic<Clock*> currentClock{nullptr};

// 2024-01-01 00:00:00 UTC: a fixed, recognisable start for fake time.
constexpr std::chrono::seconds kFakeStartUnix{1704067200};
// Fake monotonic time starts well away from zero so that "start minus something" stays valid.
constexpr std::chrono::hours kFakeMonotonicStart{1000};

}  // namespace

FakeClock::FakeClock() : FakeClock(WallTime(kFakeStartUnix)) {}

FakeClock::FakeClock(WallTime start) : wall_(start), monotonic_(MonotonicTime(kFakeMonotonicStart)) {}

Clock::WallTime FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

Clock::MonotonicTime FakeClock::monotonicNow() const {
    std::lock_guard lock(mutex_);
    return monotonic_;
}

void FakeClock::advance(Duration step) {
    if (step <= Duration::zero()) return;
    std::lock_guard lock(mutex_);
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
    monotonic_ += step;
}

void FakeClock::setNow(WallTime wall) {
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

Clock& clock() {
    Clock* c = currentClock.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void setClock(Clock* replacement) { currentClock.store(replacement, std::memory_order_release); }

ScopedClock::ScopedClock(Clock& replacement) : previous_(currentClock.load(std::memory_order_acquire)) {
    setClock(&replacement);
}

ScopedClock::~ScopedClock() { setClock(previous_); }

Clock::Duration fromSeconds(double seconds) {
    using Rep = Clock::Duration::rep;
    if (std::isnan(seconds)) return Clock::Duration::zero();
    const double ticks = seconds * Clock::Duration::period::den / Clock::Duration::period::num;
    // Saturate instead of overflowing: a huge delay means "practically never".
    if (ticks >= static_cast<double>(std::numeric_limits<Rep>::max())) return Clock::Duration::max();
    if (ticks <= static_cast<double>(std::numeric_limits<Rep>::min())) return Clock::Duration::min();
    return Clock::Duration(static_cast<Rep>(std::llround(ticks)));
}

double toSeconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

double toUnixSeconds(Clock::WallTime time) {
    // Whole seconds and the fraction apart: a tick count near today's does not fit a double exactly,
    // and dividing it would move a written 0.25 s to the neighbouring double.
    const auto whole = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
    const auto fraction = std::chrono::duration<double>(time.time_since_epoch() - whole).count();
    return static_cast<double>(whole.count()) + fraction;
}

double toReferenceSeconds(Clock::WallTime time) { return toUnixSeconds(time) - kReferenceDateUnixSeconds; }

std::optional<Clock::WallTime> fromUnixSeconds(double seconds) {
    using SysDuration = std::chrono::system_clock::duration;
    using Rep = SysDuration::rep;
    if (!std::isfinite(seconds)) return std::nullopt;
    const double ticks = seconds * SysDuration::period::den / SysDuration::period::num;
    // The bounds are exclusive: the nearest doubles to the integer limits round outside the range.
    if (!(ticks > static_cast<double>(std::numeric_limits<Rep>::min()) &&
          ticks < static_cast<double>(std::numeric_limits<Rep>::max())))
        return std::nullopt;
    // The same split on the way in, so that a time read back equals the one written.
    const double whole = std::floor(seconds);
    const auto wholeTicks = std::chrono::duration_cast<SysDuration>(std::chrono::seconds(static_cast<long long>(whole)));
    const double fractionTicks = (seconds - whole) * SysDuration::period::den / SysDuration::period::num;
    return Clock::WallTime(wholeTicks + SysDuration(static_cast<Rep>(std::llround(fractionTicks))));
}

std::optional<Clock::WallTime> fromReferenceSeconds(double seconds) {
    return fromUnixSeconds(seconds + kReferenceDateUnixSeconds);
}

}  // namespace qv
