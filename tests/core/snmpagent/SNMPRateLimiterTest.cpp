// Per-source token buckets of the meter agent.
#include <gtest/gtest.h>

#include <string>

#include "core/snmpagent/SNMPRateLimiter.h"

namespace {

using qv::SNMPRateLimiter;

TEST(SNMPRateLimiter, BurstOf1000ThenRefillAt200PerSecond) {
    SNMPRateLimiter limiter;
    const double now = 1'700'000'000.0;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("10.0.0.7", now)) << i;
    EXPECT_FALSE(limiter.allow("10.0.0.7", now));        // the 1001st in the same instant
    EXPECT_TRUE(limiter.allow("10.0.0.8", now));         // another source has its own bucket
    EXPECT_TRUE(limiter.allow("10.0.0.7", now + 0.01));  // 10 ms later the next one passes
    EXPECT_TRUE(limiter.allow("10.0.0.7", now + 100));   // refilled, but never above the burst
    int passed = 0;
    while (limiter.allow("10.0.0.7", now + 100) && passed < 2000) ++passed;
    EXPECT_EQ(passed, 999);
}

TEST(SNMPRateLimiter, ARefusedRequestStillMovesTheBucketTime) {
    SNMPRateLimiter limiter;
    for (int i = 0; i < 1000; ++i) limiter.allow("a", 0.0);
    // Steps of 1/512 s bring 0.390625 tokens each, exactly.
    EXPECT_FALSE(limiter.allow("a", 1.0 / 512));
    EXPECT_FALSE(limiter.allow("a", 2.0 / 512));
    EXPECT_TRUE(limiter.allow("a", 3.0 / 512));
}

TEST(SNMPRateLimiter, IdleSourcesAreForgottenOnlyBeyond1000) {
    SNMPRateLimiter limiter;
    for (int i = 0; i < 1000; ++i) limiter.allow("old-" + std::to_string(i), 0.0);
    EXPECT_EQ(limiter.sources(), 1000u);
    limiter.allow("old-0", 9.5);  // asked again: no longer idle
    limiter.allow("new", 10.0);   // 1001 sources: the ones quiet for 10 s go
    EXPECT_EQ(limiter.sources(), 2u);

    // Sources that are all still active stay, however many there are.
    SNMPRateLimiter busy;
    for (int i = 0; i < 1500; ++i) busy.allow("s" + std::to_string(i), i * 0.001);
    EXPECT_EQ(busy.sources(), 1500u);
}

}  // namespace
