// The chart history of one value: its length at the limit and after the cut-back, and its order
// after the storage has wrapped around several times.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Quorvantis/meters/SampleRing.h"

namespace qv::test {
namespace {

// Sample i carries the value i at second i, so a series reads back as a run of consecutive numbers.
void pushNumbered(SampleRing& ring, int from, int to) {
    for (int i = from; i <= to; ++i) ring.push({Clock::WallTime(std::chrono::seconds(i)), double(i)});
}

TEST(SampleRingTest, LengthAndEndsAroundTheLimit) {
    static_assert(SampleRing::limit == 3900 && SampleRing::keep == 3600);
    struct Case {
        int pushed;
        std::size_t size;
        double front, back;
    };
    const Case cases[] = {
        {1, 1, 1, 1},
        {3899, 3899, 1, 3899},
        {3900, 3900, 1, 3900},        // full, nothing dropped yet
        {3901, 3600, 302, 3901},      // one more: cut back to the newest 3600
        {3902, 3601, 302, 3902},      // then growing one by one again
        {4201, 3900, 302, 4201},      // full again
        {4202, 3600, 603, 4202},      // second cut-back, storage wrapped
        {20000, 3746, 16255, 20000},  // many cut-backs later
    };
    for (const auto& c : cases) {
        SampleRing ring;
        pushNumbered(ring, 1, c.pushed);
        EXPECT_EQ(ring.size(), c.size) << c.pushed;
        EXPECT_DOUBLE_EQ(ring.front().value, c.front) << c.pushed;
        EXPECT_DOUBLE_EQ(ring.back().value, c.back) << c.pushed;
    }
}

TEST(SampleRingTest, WalksOldestFirstAfterWrappingAround) {
    SampleRing ring;
    int pushed = 0;
    // Stop at every length from just after a cut-back to full, across three wraps of the storage.
    for (int step : {3901, 150, 149, 1, 300, 2000, 1777}) {
        pushNumbered(ring, pushed + 1, pushed + step);
        pushed += step;
        std::vector<double> seen;
        for (const Sample& s : ring) {
            seen.push_back(s.value);
            EXPECT_EQ(s.date, Clock::WallTime(std::chrono::seconds(int(s.value))));
        }
        std::vector<double> expected;
        for (int i = pushed - int(ring.size()) + 1; i <= pushed; ++i) expected.push_back(i);
        ASSERT_EQ(seen, expected) << "nach " << pushed;
        EXPECT_DOUBLE_EQ(ring[0].value, expected.front());
        EXPECT_DOUBLE_EQ(ring[ring.size() - 1].value, expected.back());
    }
}

TEST(SampleRingTest, CopyContinuesIndependently) {
    SampleRing partly, wrapped;
    pushNumbered(partly, 1, 10);
    pushNumbered(wrapped, 1, 4000);
    for (SampleRing* original : {&partly, &wrapped}) {
        const auto before = std::vector<Sample>(original->begin(), original->end());
        SampleRing copy = *original;
        pushNumbered(copy, 5001, 9000);
        EXPECT_EQ(std::vector<Sample>(original->begin(), original->end()), before);
        EXPECT_DOUBLE_EQ(copy.back().value, 9000);
        EXPECT_DOUBLE_EQ(copy.front().value, 9000 - double(copy.size()) + 1);
    }
}

}  // namespace
}  // namespace qv::test
