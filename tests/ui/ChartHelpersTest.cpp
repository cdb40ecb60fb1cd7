// The shared chart helpers: bucketing of sample series (width, alignment, skipped samples, samples
// going back in time), the palette's wrap-around and the tooltip card's placement beside the hover line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "Quorvantis/meters/ChartBuckets.h"
#include "Quorvantis/ui/meters/ChartPalette.h"
#include "Quorvantis/ui/meters/ChartTooltip.h"

namespace qv {
namespace {

Clock::WallTime at(double seconds) {
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(seconds)));
}
double secondsOf(Clock::WallTime date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

TEST(ChartBuckets, WidthIsWholeSecondsOfAtLeastOne) {
    EXPECT_EQ(bucketWidth(360, 3600), 10);
    EXPECT_EQ(bucketWidth(360, 900), 3);
    EXPECT_EQ(bucketWidth(360, 300), 1);
    EXPECT_EQ(bucketWidth(360, 60), 1);
}

TEST(ChartBuckets, SamplesFallIntoEpochAlignedBuckets) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        double start;
        std::vector<double> dates;
        std::vector<int> counts;
    };
    // window 3600 over 360 points: 10 s buckets.
    const std::vector<Case> cases = {
        {"one interval", {{at(10.2), 4}, {at(19.9), 6}}, 0, {15}, {2}},
        {"across a boundary", {{at(19.9), 4}, {at(20.1), 6}}, 0, {15, 25}, {1, 1}},
        {"NaN inside keeps the bucket open", {{at(11), 4}, {at(12), nan}, {at(13), 6}}, 0, {15}, {2}},
        {"before the start is skipped", {{at(95), 1}, {at(101), 2}, {at(109), 4}}, 100, {105}, {2}},
        {"back in time opens new buckets", {{at(19), 1}, {at(9), 2}, {at(18), 3}}, 0, {15, 5, 15}, {1, 1, 1}},
        {"nothing used", {{at(1), nan}}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        const auto buckets = bucketed(c.samples, at(c.start), 360, 3600);
        ASSERT_EQ(buckets.size(), c.dates.size()) << c.what;
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            EXPECT_DOUBLE_EQ(secondsOf(buckets[i].date), c.dates[i]) << c.what;
            EXPECT_EQ(buckets[i].count, c.counts[i]) << c.what;
        }
    }
    const auto two = bucketed(std::vector<Sample>{{at(10.2), 4}, {at(19.9), 7}, {at(12), 1}}, at(0), 360, 3600);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_DOUBLE_EQ(two[0].mean, 4);
    EXPECT_EQ(two[0].min, 1);
    EXPECT_EQ(two[0].max, 7);
}

TEST(ChartBuckets, OneSecondBucketsKeepEverySampleOfAOncePerSecondMeter) {
    std::vector<Sample> samples;
    for (int i = 0; i < 60; ++i) samples.push_back({at(1000 + i + 0.3), static_cast<double>(i)});
    const auto buckets = bucketed(samples, at(1000), 360, 60);
    ASSERT_EQ(buckets.size(), 60u);
    for (const auto& bucket : buckets) EXPECT_EQ(bucket.count, 1);
}

TEST(ChartPalette, TheThirteenthSeriesRepeatsTheFirst) {
    std::set<QRgb> twelve;
    for (std::size_t i = 0; i < 12; ++i) twelve.insert(seriesColour(i).rgb());
    EXPECT_EQ(twelve.size(), 12u);
    EXPECT_EQ(seriesColour(12), seriesColour(0));
    EXPECT_EQ(seriesColour(0), QColor(0x00, 0x7A, 0xFF));
}

TEST(ChartTooltip, SitsRightOfTheHoverLineOrFlipsLeftWhenItWouldNotFit) {
    const QRectF plot(40, 10, 600, 300);
    struct Case {
        std::optional<double> x;
        double layerWidth;
        std::optional<QPointF> expected;
    };
    const std::vector<Case> cases = {
        {100, 700, QPointF(152, 16)},          // 140 + 12
        {460, 700, QPointF(258, 16)},          // 500 + 12 + 230 > 700: 500 - 242
        {418, 700, QPointF(470, 16)},          // exactly fits: 458 + 242 = 700
        {20, 100, QPointF(-182, 16)},          // fits nowhere: left, cut off
        {std::nullopt, 700, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tooltipOffset(plot, c.x, c.layerWidth), c.expected);
    EXPECT_EQ(tooltipOffset(QRectF(), 10.0, 700), std::nullopt);
}

}  // namespace
}  // namespace qv
