// Deadlines of the blocking socket and serial helpers.
#include <gtest/gtest.h>

#include "core/net/Deadline.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>

namespace {

using qv::Deadline;
using namespace std::chrono_literals;

TEST(Deadline, NoTimeMeansAPassedDeadline) {
    for (double seconds : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        const auto deadline = Deadline::after(seconds);
        EXPECT_TRUE(deadline.passed()) << seconds;
        EXPECT_EQ(deadline.millisLeft(), 0) << seconds;
    }
}

TEST(Deadline, CountsFromTheGivenStartAndCapsLongWaits) {
    const auto start = Deadline::now();
    EXPECT_EQ(Deadline::after(2.5, start).at(), start + 2500ms);
    EXPECT_EQ(Deadline::after(1e12, start).at(), start + std::chrono::hours(24 * 365));
    EXPECT_EQ(Deadline::after(std::numeric_limits<double>::infinity(), start).at(), start + std::chrono::hours(24 * 365));
    // A wait longer than poll can take is told as the most poll accepts.
    EXPECT_EQ(Deadline::after(1e12).millisLeft(), INT_MAX);
    EXPECT_FALSE(Deadline::after(3600).passed());
}

TEST(Deadline, ADeadlineInThePastHasNothingLeft) {
    const Deadline past(Deadline::now() - 5s);
    EXPECT_TRUE(past.passed());
    EXPECT_EQ(past.millisLeft(), 0);
}

}  // namespace
