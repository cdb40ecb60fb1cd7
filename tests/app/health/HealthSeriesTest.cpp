#include <gtest/gtest.h>

#include <cmath>

#include "Quorvantis/health/HealthSeries.h"

namespace qv {
namespace {

TEST(HealthSeries, PutExtendsWithEmptySlotsAndIgnoresSlotsBeforeTheStart) {
    HealthSeries s;
    s.put(1000, 1.0f, 1440);
    EXPECT_EQ(s.start, 1000);
    ASSERT_EQ(s.values.size(), 1u);
    s.put(995, 9.0f, 1440);  // before the start: unchanged
    EXPECT_EQ(s.start, 1000);
    EXPECT_EQ(s.values.size(), 1u);
    s.put(1003, 4.0f, 1440);
    ASSERT_EQ(s.values.size(), 4u);
    EXPECT_TRUE(std::isnan(s.values[1]) && std::isnan(s.values[2]));
    const auto points = s.points(60);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(toUnixSeconds(points[0].first), 1000 * 60.0);
    EXPECT_EQ(toUnixSeconds(points[1].first), 1003 * 60.0);
    EXPECT_EQ(points[1].second, 4.0);
}

TEST(HealthSeries, KeepsTheNewestSlotsOnly) {
    HealthSeries s;
    for (int i = 0; i < 1441; ++i) s.put(5000 + i, static_cast<float>(i), 1440);
    EXPECT_EQ(s.values.size(), 1440u);
    EXPECT_EQ(s.start, 5001);
    EXPECT_EQ(s.values.front(), 1.0f);
}

// A clock that jumps a year ahead must not grow a series by a year of empty slots, and the result
// is the same window of the last `keep` slots.
TEST(HealthSeries, ForwardClockJumpAllocatesAtMostOneSeriesLength) {
    struct Case {
        std::int64_t jumpTo;
        std::int64_t start;
        std::size_t kept;  // values that are not empty
    } cases[] = {
        {1000 + 525600, 1000 + 525600 - 1439, 1},  // far ahead: only the new value
        {1000 + 1440, 1001, 2},                     // one slot short of losing the oldest but one
        {1000 + 1439, 1000, 3},                     // exactly a full window
    };
    for (const auto& c : cases) {
        HealthSeries s;
        s.put(1000, 1.0f, 1440);
        s.put(1001, 2.0f, 1440);
        s.put(c.jumpTo, 3.0f, 1440);
        EXPECT_LE(s.values.capacity(), 1440u * 2) << c.jumpTo;
        EXPECT_EQ(s.values.size(), 1440u) << c.jumpTo;
        EXPECT_EQ(s.start, c.start) << c.jumpTo;
        EXPECT_EQ(s.points(60).size(), c.kept) << c.jumpTo;
        EXPECT_EQ(s.values.back(), 3.0f);
    }
}

TEST(HealthSeries, BackwardClockJumpKeepsLaterValues) {
    HealthSeries s;
    for (int i = 0; i < 3; ++i) s.put(2000 + i, static_cast<float>(i + 1), 1440);
    s.put(1990, 9.0f, 1440);  // before the series: dropped, later values untouched
    s.put(2001, 7.0f, 1440);  // inside: only that slot
    EXPECT_EQ(s.start, 2000);
    EXPECT_EQ(s.values, (std::vector<float>{1.0f, 7.0f, 3.0f}));
}

TEST(HourSeries, KeepsTheThreeArraysTogether) {
    HourSeries h;
    h.put(100, 2, 1, 7, 2160);
    h.put(103, 5, 4, 9, 2160);
    h.put(99, 1, 1, 1, 2160);  // before the start: dropped
    EXPECT_EQ(h.start, 100);
    ASSERT_EQ(h.mean.size(), 4u);
    EXPECT_EQ(h.low.size(), 4u);
    EXPECT_EQ(h.high.size(), 4u);
    EXPECT_TRUE(std::isnan(h.low[1]) && std::isnan(h.high[2]));
    EXPECT_EQ(h.points().size(), 2u);
    for (int i = 0; i < 3000; ++i) h.put(104 + i, 1, 1, 1, 2160);
    EXPECT_EQ(h.mean.size(), 2160u);
    EXPECT_EQ(h.low.size(), 2160u);
    EXPECT_EQ(h.start, 104 + 3000 - 2160);
}

}  // namespace
}  // namespace qv
