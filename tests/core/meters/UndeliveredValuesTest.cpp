// Values a meter answers with a constant 0 although it cannot be 0 under load.
#include <gtest/gtest.h>

#include <chrono>

#include "core/meters/UndeliveredValues.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using Time = UndeliveredValues::Time;

const std::set<int> kAllCandidates = {10085, 11631, 11633, 11635, 11637, 11639, 11641};

// Three phases under load, I4 and every crest factor at exactly 0.
MeterValues loadedZeros(double current = 20, double neutral = 15) {
    MeterValues values = {{19000, 230}, {19002, 230}, {19004, 230},
                          {19012, current}, {19014, current}, {19016, current},
                          {19018, neutral}, {10873, 0}};
    for (int address : kAllCandidates) values[address] = 0;
    return values;
}

class UndeliveredTest : public ::testing::Test {
protected:
    // Polls every `step` from `start` for `duration`; answers the number of polls whose update
    // reported a change.
    int poll(const MeterValues& values, std::chrono::seconds duration, std::chrono::seconds step = 10s) {
        int changes = 0;
        for (auto t = 0s; t <= duration; t += step) changes += tracker.update(values, now + t) ? 1 : 0;
        now += duration;
        return changes;
    }

    UndeliveredValues tracker;
    Time now = Time{} + 1000h;
};

TEST_F(UndeliveredTest, TenMinutesOfImplausibleZerosFlagEveryCandidateOnce) {
    EXPECT_EQ(poll(loadedZeros(), 590s), 0);  // first poll adds nothing: 9 min 50 s
    EXPECT_TRUE(tracker.missing.empty());
    EXPECT_EQ(tracker.zeroTime.at(10085), 590);
    EXPECT_TRUE(tracker.update(loadedZeros(), now + 10s));
    EXPECT_EQ(tracker.missing, kAllCandidates);
    EXPECT_TRUE(tracker.zeroTime.empty());
    EXPECT_FALSE(tracker.update(loadedZeros(), now + 20s));
}

TEST_F(UndeliveredTest, PlausibleZerosAreNeverFlagged) {
    struct Case {
        const char* what;
        MeterValues values;
    };
    MeterValues smallNeutral = loadedZeros(20, 0.5);
    smallNeutral.erase(11631), smallNeutral.erase(11633), smallNeutral.erase(11635);
    smallNeutral.erase(11637), smallNeutral.erase(11639), smallNeutral.erase(11641);
    const std::vector<Case> cases = {
        {"no load (0.8 A)", loadedZeros(0.8, 15)},
        {"neutral current only 0.5 A", smallNeutral},
        {"meter delivers everything", [] {
             MeterValues v = loadedZeros();
             v[10085] = 19.4;
             for (int a : {11631, 11633, 11635, 11637, 11639, 11641}) v[a] = 1.5;
             return v;
         }()},
    };
    for (const Case& c : cases) {
        UndeliveredValues fresh;
        for (auto t = 0s; t <= 1800s; t += 10s) fresh.update(c.values, now + t);
        EXPECT_TRUE(fresh.missing.empty()) << c.what;
    }
}

TEST_F(UndeliveredTest, CurrentCrestFactorNeedsCurrentOnItsOwnPhase) {
    MeterValues values = loadedZeros();
    values[19014] = 0;
    values[19016] = 0.5;
    values[19004] = 40;  // voltage L3 too low to count
    poll(values, 600s);
    EXPECT_EQ(tracker.missing, (std::set<int>{10085, 11631, 11633, 11637}));
}

TEST_F(UndeliveredTest, GapsCountAtMostOneMinuteAndBackwardsTimeNothing) {
    tracker.update(loadedZeros(), now);
    tracker.update(loadedZeros(), now + 5min);
    EXPECT_EQ(tracker.zeroTime.at(10085), 60);
    tracker.update(loadedZeros(), now + 4min);  // clock stepped back
    EXPECT_EQ(tracker.zeroTime.at(10085), 60);
    tracker.update(loadedZeros(), now + 4min + 30s);
    EXPECT_EQ(tracker.zeroTime.at(10085), 90);
}

TEST_F(UndeliveredTest, ANonZeroReadingClearsAndNeverAgainFlags) {
    poll(loadedZeros(), 600s);
    ASSERT_TRUE(tracker.missing.contains(10085));
    MeterValues measured = loadedZeros();
    measured[10085] = 19.4;
    EXPECT_TRUE(tracker.update(measured, now + 10s));
    EXPECT_FALSE(tracker.missing.contains(10085));
    EXPECT_TRUE(tracker.delivered.contains(10085));
    now += 10s;
    poll(loadedZeros(), 1800s);
    EXPECT_FALSE(tracker.missing.contains(10085));

    tracker.reset();
    EXPECT_TRUE(tracker.missing.empty() && tracker.delivered.empty() && !tracker.last);
}

TEST_F(UndeliveredTest, AbsentOrNotFiniteValuesChangeNothing) {
    tracker.update(loadedZeros(), now);
    tracker.update(loadedZeros(), now + 10s);
    MeterValues gap = loadedZeros();
    gap.erase(10085);
    gap[11631] = std::numeric_limits<double>::quiet_NaN();
    tracker.update(gap, now + 20s);
    EXPECT_EQ(tracker.zeroTime.at(10085), 10);
    EXPECT_EQ(tracker.zeroTime.at(11631), 10);
    EXPECT_EQ(tracker.zeroTime.at(11633), 20);
    EXPECT_FALSE(tracker.delivered.contains(11631));
}

TEST_F(UndeliveredTest, FilteredDropsOnlyFlaggedValues) {
    MeterValues values = loadedZeros();
    values[19012] = 0;  // a phase current of 0 is a normal reading
    EXPECT_EQ(tracker.filtered(values), values);
    tracker.missing = {10085, 11641};
    const MeterValues filtered = tracker.filtered(values);
    EXPECT_EQ(filtered.size(), values.size() - 2);
    EXPECT_FALSE(filtered.contains(10085));
    EXPECT_TRUE(filtered.contains(19012));
    EXPECT_TRUE(filtered.contains(10873));  // residual current stays even at 0
}

TEST(UndeliveredValuesTest, MustBeNonZeroOnlyJudgesCandidates) {
    const MeterValues values = loadedZeros();
    EXPECT_EQ(UndeliveredValues::mustBeNonZero(10085, values), true);
    EXPECT_EQ(UndeliveredValues::mustBeNonZero(11641, values), true);
    EXPECT_EQ(UndeliveredValues::mustBeNonZero(11641, {}), false);
    EXPECT_EQ(UndeliveredValues::mustBeNonZero(19012, values), std::nullopt);
    EXPECT_EQ(UndeliveredValues::mustBeNonZero(10873, values), std::nullopt);
}

TEST(UndeliveredValuesTest, Texts) {
    EXPECT_EQ(UndeliveredValues::label, "vom Messgerät nicht geliefert");
    EXPECT_EQ(UndeliveredValues::reason(10085),
              "Das Messgerät liefert für I4 dauerhaft 0, obwohl rechnerisch N-Strom fließt – kein "
              "N-Messeingang (oder nicht angeschlossen). Der N-Strom wird aus L1–L3 berechnet.");
    const std::string crest =
        "Das Messgerät liefert den Crest-Faktor dauerhaft als 0, obwohl er unter Last immer über 1 "
        "liegt – dieses Modell misst ihn nicht.";
    for (int address : {11631, 11633, 11635, 11637, 11639, 11641})
        EXPECT_EQ(UndeliveredValues::reason(address), crest) << address;
    EXPECT_EQ(UndeliveredValues::reason(19000), "Das Messgerät liefert diesen Wert dauerhaft als 0.");
}

}  // namespace
}  // namespace qv
