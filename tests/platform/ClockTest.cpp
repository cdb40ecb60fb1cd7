#include "platform/Clock.h"

#include <cmath>
#include <iomanip>
#include <gtest/gtest.h>
#include <limits>

using namespace std::chrono_literals;

namespace qv {
namespace {

TEST(FakeClock, AdvanceMovesWallAndMonotonicTimeTogether) {
    FakeClock fake;
    const auto wall0 = fake.now();
    const auto mono0 = fake.monotonicNow();
    fake.advance(90s);
    EXPECT_EQ(fake.now() - wall0, 90s);
    EXPECT_EQ(fake.monotonicNow() - mono0, 90s);
    fake.advance(-10s);  // monotonic time never runs back
    EXPECT_EQ(fake.monotonicNow() - mono0, 90s);
}

TEST(FakeClock, SetNowMovesOnlyWallTime) {
    FakeClock fake;
    const auto mono0 = fake.monotonicNow();
    const auto target = *fromUnixSeconds(1'000'000'000);
    fake.setNow(target);
    EXPECT_EQ(fake.now(), target);
    EXPECT_EQ(fake.monotonicNow(), mono0);
}

TEST(ClockInstallation, ScopedClockReplacesAndRestoresTheProcessClock) {
    EXPECT_EQ(dynamic_cast<FakeClock*>(&clock()), nullptr);
    FakeClock outer;
    {
        ScopedClock useOuter(outer);
        EXPECT_EQ(&clock(), &outer);
        FakeClock inner;
        {
            ScopedClock useInner(inner);
            EXPECT_EQ(&clock(), &inner);
        }
        EXPECT_EQ(&clock(), &outer);
    }
    EXPECT_NE(dynamic_cast<SystemClock*>(&clock()), nullptr);
}

TEST(StoredDates, ReferenceDateIsTheStartOf2001InUtc) {
    // 2001-01-01 00:00:00 UTC, computed from the calendar rather than copied from the code.
    using namespace std::chrono;
    const auto start2001 = sys_days{year{2001} / January / 1};
    EXPECT_DOUBLE_EQ(toReferenceSeconds(start2001), 0.0);
    EXPECT_DOUBLE_EQ(toUnixSeconds(start2001), 978307200.0);
    EXPECT_EQ(*fromReferenceSeconds(0.0), start2001);
    EXPECT_EQ(*fromReferenceSeconds(86400.5), start2001 + 24h + 500ms);
    EXPECT_EQ(*fromUnixSeconds(-1.0), system_clock::time_point(-1s));
}

TEST(StoredDates, RoundTripKeepsSubSecondPrecision) {
    const auto t = *fromUnixSeconds(1'700'000'000.25);
    EXPECT_DOUBLE_EQ(toUnixSeconds(t), 1'700'000'000.25);
    EXPECT_DOUBLE_EQ(toReferenceSeconds(t), 1'700'000'000.25 - 978307200.0);
    EXPECT_EQ(*fromReferenceSeconds(toReferenceSeconds(t)), t);
    // A written time reads back as the very same double, not merely a near one.
    for (double seconds : {1'700'000'000.25, 1'700'000'000.1, 1'781'234'567.125, -0.5, 0.0})
        EXPECT_EQ(toUnixSeconds(*fromUnixSeconds(seconds)), seconds) << std::setprecision(17) << seconds;
    EXPECT_EQ(*fromUnixSeconds(-0.5), std::chrono::system_clock::time_point(-500ms));
}

TEST(StoredDates, NumbersThatAreNoDateGiveNoValue) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       1e300, -1e300, 1e13 /* beyond the clock's range */}) {
        EXPECT_FALSE(fromUnixSeconds(bad).has_value()) << bad;
        EXPECT_FALSE(fromReferenceSeconds(bad).has_value()) << bad;
    }
}

TEST(Durations, SecondsAsFloatingPointConvertAndSaturate) {
    EXPECT_EQ(fromSeconds(0.5), 500ms);
    EXPECT_EQ(fromSeconds(30), 30s);
    EXPECT_EQ(fromSeconds(std::nan("")), Clock::Duration::zero());
    EXPECT_EQ(fromSeconds(1e300), Clock::Duration::max());
    EXPECT_EQ(fromSeconds(-1e300), Clock::Duration::min());
    EXPECT_DOUBLE_EQ(toSeconds(1500ms), 1.5);
}

}  // namespace
}  // namespace qv
