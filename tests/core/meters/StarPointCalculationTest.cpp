// The star point and symmetrical components computed from six voltage magnitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/meters/StarPointCalculation.h"

namespace qv {
namespace {

constexpr double kSqrt3 = std::numbers::sqrt3;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double magnitude(const StarPointCalculation::Phasor& p) { return std::hypot(p.re, p.im); }
double degrees(const StarPointCalculation::Phasor& p) { return std::atan2(p.im, p.re) * 180 / std::numbers::pi; }

// A meter delivering only magnitudes: 230 V star, 400 V delta, and the given extras.
MeterValues symmetricMeter() {
    return {{19000, 230}, {19002, 230}, {19004, 230},
            {19006, 230 * kSqrt3}, {19008, 230 * kSqrt3}, {19010, 230 * kSqrt3}};
}

void addLoad(MeterValues& values, double pf, double q = 100) {
    for (int k = 0; k < 3; ++k) {
        values[19012 + 2 * k] = 10;
        values[19044 + 2 * k] = pf;
        values[19036 + 2 * k] = q;
    }
}

TEST(StarPointTest, SymmetricSystemHasNoDisplacement) {
    const auto result = StarPointCalculation::fromMagnitudes({230, 230, 230}, {230 * kSqrt3, 230 * kSqrt3, 230 * kSqrt3});
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->u0, 0, 1e-9);
    EXPECT_NEAR(result->u2, 0, 1e-9);
    EXPECT_NEAR(result->u1, 230, 1e-9);
    const double angles[3] = {0, -120, 120};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(magnitude(result->voltages[k]), 230, 1e-9) << k;
        EXPECT_NEAR(degrees(result->voltages[k]), angles[k], 1e-9) << k;
    }
}

TEST(StarPointTest, RaisedPhaseGivesDisplacementFromTheDifferences) {
    // Inconsistent magnitudes: N is placed by the differences, so the phasors differ from the input.
    const auto result = StarPointCalculation::fromMagnitudes({240, 230, 230}, {230 * kSqrt3, 230 * kSqrt3, 230 * kSqrt3});
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->u0, 6.81, 0.005);
    EXPECT_NEAR(result->u1, 230, 0.05);
    EXPECT_NEAR(result->u2, 0, 0.05);
    EXPECT_NEAR(magnitude(result->voltages[0]), 236.8, 0.05);
    EXPECT_NEAR(magnitude(result->voltages[1]), 226.7, 0.05);
    EXPECT_NEAR(magnitude(result->voltages[2]), 226.7, 0.05);
    EXPECT_NEAR(result->voltages[0].im, 0, 1e-9);
}

TEST(StarPointTest, InputThatDescribesNoThreePhaseSystem) {
    const double ll = 400;
    struct Case {
        const char* what;
        std::vector<double> uLN, uLL;
    };
    const std::vector<Case> cases = {
        {"exactly 1 V", {1, 230, 230}, {ll, ll, ll}},
        {"negative", {230, 230, 230}, {ll, -ll, ll}},
        {"NaN", {230, kNaN, 230}, {ll, ll, ll}},
        {"infinite", {230, 230, 230}, {ll, ll, kInf}},
        {"two values", {230, 230}, {ll, ll, ll}},
        {"four values", {230, 230, 230}, {ll, ll, ll, ll}},
        {"no triangle", {230, 230, 230}, {400, 400, 900}},
        {"degenerate triangle", {230, 230, 230}, {400, 400, 800}},
    };
    for (const Case& c : cases) EXPECT_FALSE(StarPointCalculation::fromMagnitudes(c.uLN, c.uLL)) << c.what;
    EXPECT_TRUE(StarPointCalculation::fromMagnitudes({1.001, 230, 230}, {ll, ll, ll}));
}

TEST(StarPointTest, CompleteWritesVoltagesCurrentsAndMarker) {
    MeterValues values = symmetricMeter();
    addLoad(values, 0.9);
    StarPointCalculation::complete(values);
    EXPECT_EQ(values.at(StarPointCalculation::computedFlag), 1);
    EXPECT_NEAR(values.at(802), 0, 1e-9);
    EXPECT_NEAR(values.at(804), 0, 1e-9);
    EXPECT_NEAR(values.at(806), 230, 1e-9);
    EXPECT_NEAR(values.at(848), 230, 1e-9);
    EXPECT_NEAR(values.at(854), 0, 1e-9);
    EXPECT_NEAR(values.at(850), -115, 1e-9);
    EXPECT_NEAR(values.at(856), -115 * kSqrt3, 1e-9);
    // Positive reactive power: the current lags its voltage by arccos 0.9.
    const double phi = std::acos(0.9);
    EXPECT_NEAR(values.at(926), 10 * std::cos(-phi), 1e-9);
    EXPECT_NEAR(values.at(932), 10 * std::sin(-phi), 1e-9);
    EXPECT_NEAR(std::atan2(values.at(934), values.at(928)), -2 * std::numbers::pi / 3 - phi, 1e-9);
    EXPECT_NEAR(values.at(19018), 0, 1e-9);  // balanced currents cancel
}

TEST(StarPointTest, CurrentAngleFollowsReactivePowerSignNotPowerFactorSign) {
    for (double pf : {0.9, -0.9}) {
        MeterValues values = symmetricMeter();
        addLoad(values, pf, -50);  // capacitive: current leads
        values[19014] = 0;         // unbalanced so the neutral current is not 0
        StarPointCalculation::complete(values);
        const double phi = std::acos(0.9);
        EXPECT_NEAR(std::atan2(values.at(932), values.at(926)), phi, 1e-9) << pf;
        EXPECT_NEAR(values.at(19018), 10, 1e-9) << pf;  // two equal currents 120° apart
    }
}

TEST(StarPointTest, CompleteLeavesMapOrCurrentPartAlone) {
    struct Case {
        const char* what;
        MeterValues values;
        bool voltages;  // 802.. and 90010 written
        bool currents;  // 926.. written
    };
    MeterValues measured = symmetricMeter();
    measured[802] = 0.5;
    MeterValues phasorsMeasured = symmetricMeter();
    phasorsMeasured[848] = 230;
    MeterValues missingPhase = symmetricMeter();
    missingPhase.erase(19004);
    MeterValues noPowerFactorL2 = symmetricMeter();
    addLoad(noPowerFactorL2, 0.9);
    noPowerFactorL2.erase(19046);
    MeterValues badPowerFactor = symmetricMeter();
    addLoad(badPowerFactor, 0.9);
    badPowerFactor[19048] = 1.2;
    MeterValues nanPowerFactor = symmetricMeter();
    addLoad(nanPowerFactor, 0.9);
    nanPowerFactor[19044] = kNaN;
    MeterValues noCurrent = symmetricMeter();
    addLoad(noCurrent, 0.9);
    noCurrent.erase(19016);
    const std::vector<Case> cases = {
        {"empty map", {}, false, false},
        {"meter measures its own components", measured, false, false},
        {"meter measures its own phasors", phasorsMeasured, false, false},
        {"one voltage missing", missingPhase, false, false},
        {"power factor of L2 missing", noPowerFactorL2, true, false},
        {"power factor 1.2", badPowerFactor, true, false},
        {"power factor NaN", nanPowerFactor, true, false},
        {"current of L3 missing", noCurrent, true, false},
    };
    for (const Case& c : cases) {
        MeterValues values = c.values;
        StarPointCalculation::complete(values);
        if (!c.voltages) {
            EXPECT_EQ(values, c.values) << c.what;
            continue;
        }
        EXPECT_TRUE(values.contains(806)) << c.what;
        EXPECT_TRUE(values.contains(858)) << c.what;
        EXPECT_EQ(values.at(90010), 1) << c.what;
        EXPECT_EQ(values.contains(926), c.currents) << c.what;
        EXPECT_EQ(values.contains(936), c.currents) << c.what;
        EXPECT_FALSE(values.contains(19018)) << c.what;
    }
}

TEST(StarPointTest, DeliveredNeutralCurrentStays) {
    MeterValues values = symmetricMeter();
    addLoad(values, 0.9);
    values[19018] = 3.3;
    StarPointCalculation::complete(values);
    EXPECT_EQ(values.at(19018), 3.3);
    EXPECT_TRUE(values.contains(926));
}

}  // namespace
}  // namespace qv
