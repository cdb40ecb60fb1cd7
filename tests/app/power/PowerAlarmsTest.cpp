// The built-in power alarms of a meter as problems of the health engine, in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <unistd.h>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/base/ClientMode.h"
#include "PowerAlarmsFixture.h"
#include "support/ClientModeGuard.h"

using qv::AlarmCondition;
using qv::NetSeverity;
using qv::PowerAlarms;
using Kind = qv::PowerAlarms::Kind;

namespace {

constexpr const char* meterA = "0a1b2c3d-0000-4000-8000-00000000000a";  // lower case on purpose
const double notANumber = std::numeric_limits<double>::quiet_NaN();

class PowerAlarmsTest : public qvtest::PowerAlarmsFixture {
protected:
    qv::AlarmConfig config;

    void feed(std::vector<double> volts, double hertz = 50, const std::string& id = meterA) {
        qv::MeterValues values{{19050, hertz}};
        for (std::size_t i = 0; i < volts.size(); ++i) values[PowerAlarms::voltRegs[i]] = volts[i];
        alarms.meter(id, "Bühne links", values, config);
    }
    const qv::NetProblem* open(Kind kind, const std::string& id = meterA) {
        return health->problem(PowerAlarms::problemKey(id, kind));
    }
    std::string text(Kind kind) {
        const auto* p = open(kind);
        return p ? p->text : "";
    }
};

}  // namespace

TEST_F(PowerAlarmsTest, KeysUseTheUpperCaseMeterIdAndKindWords) {
    EXPECT_EQ(PowerAlarms::problemKey(meterA, Kind::voltage), "messung/0A1B2C3D-0000-4000-8000-00000000000A/spannung");
    EXPECT_EQ(PowerAlarms::kind("frequenz"), Kind::frequency);
    EXPECT_EQ(PowerAlarms::kind("Frequenz"), std::nullopt);
}

TEST_F(PowerAlarmsTest, VoltageTextsAfterTheDelayAndClearingAfterTheRecovery) {
    struct Case {
        std::vector<double> volts;
        std::string text;
    };
    const Case cases[] = {
        {{230, 231, 229}, ""},
        {{230, 198, 229}, "Unterspannung L2 198 V (Grenze 207 V)"},
        {{258, 230, 229}, "Überspannung L1 258 V (Grenze 253 V)"},
        {{207, 230, 253}, ""},  // exactly 10 % off is inside the band
        {{100, 230, 230}, "Unterspannung L1 100 V (Grenze 207 V)"},  // exactly voltMin is not a lost phase
        {{200, 260, 198}, "Unterspannung L1 200 V, L3 198 V (Grenze 207 V) · Überspannung L2 260 V (Grenze 253 V)"},
    };
    alarms.voltDelay = alarms.recovery = 0;
    feed({230, 230, 230});
    for (const auto& c : cases) {
        feed(c.volts);
        EXPECT_EQ(text(Kind::voltage), c.text) << c.volts[0] << " " << c.volts[1] << " " << c.volts[2];
        EXPECT_FALSE(open(Kind::phase));
    }

    feed({230, 230, 230});
    ASSERT_FALSE(open(Kind::voltage));
    // With the default delays the problem opens only after 10 s and closes 30 s after the return.
    alarms.voltDelay = 10;
    alarms.recovery = 30;
    feed({230, 230, 230});
    feed({230, 198, 230});
    advance(9);
    feed({230, 198, 230});
    EXPECT_FALSE(open(Kind::voltage));
    advance(1);
    feed({230, 198, 230});
    ASSERT_TRUE(open(Kind::voltage));
    EXPECT_EQ(open(Kind::voltage)->device, "Bühne links");
    EXPECT_EQ(open(Kind::voltage)->source, "Strom");
    EXPECT_EQ(open(Kind::voltage)->severity, NetSeverity::high);
    feed({230, 230, 230});
    advance(29);
    feed({230, 230, 230});
    EXPECT_TRUE(open(Kind::voltage));
    advance(1);
    feed({230, 230, 230});
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_EQ(health->resolved().front().clearedText, "Spannung wieder normal");
}

TEST_F(PowerAlarmsTest, LostPhaseIsNotUndervoltageAndNeverLivePhasesRaiseNothing) {
    alarms.voltDelay = alarms.phaseDelay = alarms.recovery = 0;
    feed({230, 0, 0});
    feed({231, 0, 0});
    EXPECT_FALSE(open(Kind::phase));
    EXPECT_FALSE(open(Kind::voltage));

    feed({230, 230, 230});
    feed({230, 230, 12});
    EXPECT_EQ(text(Kind::phase), "Phase L3 ausgefallen (12 V)");
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_TRUE(alarms.phaseOut.count("0A1B2C3D-0000-4000-8000-00000000000A"));
    feed({230, 230, 230});
    EXPECT_FALSE(open(Kind::phase));
    EXPECT_EQ(health->resolved().front().clearedText, "Phase wieder da");
    EXPECT_TRUE(alarms.phaseOut.empty());
}

TEST_F(PowerAlarmsTest, TotalOutageEndsVoltageAndFrequencyQuietlyIntoThePhaseProblem) {
    alarms.voltDelay = alarms.phaseDelay = alarms.freqDelay = 0;
    feed({230, 230, 230});
    feed({200, 201, 199}, 49.2);
    ASSERT_TRUE(open(Kind::voltage));
    ASSERT_TRUE(open(Kind::frequency));
    EXPECT_EQ(text(Kind::frequency), "Frequenz 49,2 Hz außerhalb 49,5–50,5 Hz");
    feed({0, 0, 0}, 0);
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_FALSE(open(Kind::frequency));
    EXPECT_EQ(text(Kind::phase), "Phasen L1, L2, L3 ausgefallen (0 V, 0 V, 0 V)");
    // Ended quietly: kept as resolved, but without their cleared texts being used.
    for (const auto& resolved : health->resolved()) EXPECT_NE(resolved.id, PowerAlarms::problemKey(meterA, Kind::phase));

    feed({230, 230, 230});
    EXPECT_TRUE(alarms.phaseOut.empty());
    EXPECT_TRUE(open(Kind::phase));  // the 30 s recovery runs
}

TEST_F(PowerAlarmsTest, FrequencyOnlyAfterItWasOnceInsideTheBand) {
    alarms.freqDelay = alarms.recovery = 0;
    feed({230, 230, 230}, 52);
    feed({230, 230, 230}, 52);
    EXPECT_FALSE(open(Kind::frequency));
    feed({230, 230, 230}, 50.5);  // exactly hertzBad off is inside
    EXPECT_FALSE(open(Kind::frequency));
    feed({230, 230, 230}, 51.2);
    EXPECT_EQ(text(Kind::frequency), "Frequenz 51,2 Hz außerhalb 49,5–50,5 Hz");
}

TEST_F(PowerAlarmsTest, OwnRulesReplaceTheBuiltInAlarmOfTheirQuantityAndDirection) {
    alarms.voltDelay = alarms.phaseDelay = alarms.freqDelay = alarms.recovery = 0;
    qv::AlarmRule below, above;
    below.address = 19002, below.condition = AlarmCondition::below, below.threshold = 207;
    above.address = 19050, above.condition = AlarmCondition::above, above.threshold = 50.5;
    config.rules = {below, above};
    feed({230, 230, 230});
    feed({200, 198, 230}, 51);
    EXPECT_EQ(text(Kind::voltage), "Unterspannung L1 200 V (Grenze 207 V)");
    EXPECT_FALSE(open(Kind::frequency));
    feed({230, 12, 230});
    EXPECT_FALSE(open(Kind::phase));

    for (auto& rule : config.rules) rule.enabled = false;
    feed({200, 198, 230}, 51);
    EXPECT_EQ(text(Kind::voltage), "Unterspannung L1 200 V, L2 198 V (Grenze 207 V)");
    EXPECT_TRUE(open(Kind::frequency));
}

TEST_F(PowerAlarmsTest, SwitchesLimitsAndMeterLifeCycle) {
    alarms.voltDelay = alarms.recovery = 0;
    config.builtinPower = false;
    feed({230, 230, 230});
    feed({190, 230, 230});
    ASSERT_TRUE(open(Kind::voltage));
    EXPECT_EQ(open(Kind::voltage)->severity, NetSeverity::info);

    config.builtinPower = true;
    storeLimits([](qv::LimitSettings& s) { s.powerAlarms = false; });
    feed({190, 230, 230});
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_EQ(health->resolved().front().id, PowerAlarms::problemKey(meterA, Kind::voltage));

    storeLimits([](qv::LimitSettings& s) {
        s.global.voltWarn = 0.03;
        s.global.voltBad = 0.05;
    });
    feed({216, 230, 230});
    EXPECT_EQ(text(Kind::voltage), "Unterspannung L1 216 V (Grenze 218,5 V)");

    alarms.meterStopped(meterA);
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_EQ(alarms.livePhases.size(), 1u);  // kept while the meter only is switched off
    alarms.forget(meterA);
    EXPECT_TRUE(alarms.livePhases.empty());
}

// A value that is not a number neither makes a phase live nor counts as lost: the phase problem
// that rested on it starts to clear.
TEST_F(PowerAlarmsTest, NonFiniteVoltagesLeaveThePhaseOutOfTheSample) {
    alarms.phaseDelay = alarms.recovery = 0;
    feed({230, 230, 230});
    feed({230, 230, 12});
    ASSERT_TRUE(open(Kind::phase));
    feed({230, 230, notANumber}, notANumber);
    EXPECT_FALSE(open(Kind::phase));
    feed({230, 230, std::numeric_limits<double>::infinity()});
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_FALSE(open(Kind::frequency));
}

TEST_F(PowerAlarmsTest, ClientChangesNothingAndForgetOnlyDropsItsEntries) {
    alarms.voltDelay = 0;
    feed({230, 230, 230});
    qvtest::ClientModeGuard clientMode(true);
    // A client's alarms, holding what was seen live so far.
    const auto seen = alarms.livePhases;
    alarms = qv::PowerAlarms();
    alarms.attach(health.get());
    alarms.voltDelay = 0;
    alarms.livePhases = seen;
    feed({190, 230, 230});
    alarms.meterStopped(meterA);
    EXPECT_FALSE(open(Kind::voltage));
    EXPECT_EQ(alarms.livePhases.size(), 1u);
    alarms.forget(meterA);
    EXPECT_TRUE(alarms.livePhases.empty());
}
