// The ready-made rule sets: titles from the limit set, band edges, the rules each preset creates,
// and a preset applied to a meter's alarm engine.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmPreset.h"
#include "app/alarms/AlarmTestSupport.h"
#include "core/limits/LimitSet.h"

namespace qv {
namespace {

using testing::AlarmFixture;

TEST(AlarmPreset, WithTheDefaultSetEveryTitleIsTheFixedTitle) {
    const LimitSet defaults;
    ASSERT_EQ(AlarmPreset::allCases().size(), 11u);
    for (const auto& preset : AlarmPreset::allCases()) {
        EXPECT_EQ(preset.title(defaults), preset.rawValue());
        EXPECT_EQ(AlarmPreset::fromRawValue(preset.rawValue()), preset);
    }
    EXPECT_EQ(AlarmPreset(AlarmPreset::undervoltage).rawValue(), "Unterspannung L-N < 207 V (\u221210 %)");
    EXPECT_EQ(AlarmPreset(AlarmPreset::power).rawValue(), "Wirkleistung \u03A3 > 50 kW (Grenzwert anpassen)");
}

TEST(AlarmPreset, ATitleThatDiffersInAnyCharacterNamesNoPreset) {
    for (const char* text : {"Unterspannung L-N < 207 V (-10 %)",          // hyphen for the minus sign
                             "Überspannung L-N > 253 V (+10\u00A0%)",      // no-break space
                             "Frequenz außerhalb 49,5 ... 50,5 Hz", "cos φ < 0,9 ", ""})
        EXPECT_FALSE(AlarmPreset::fromRawValue(text)) << text;
}

TEST(AlarmPreset, BandEdgesAreRoundedOutwardsButStayOnTheGrid) {
    struct Case {
        double nominalVolt, voltBad, nominalHertz, hertzBad;
        double uLow, uHigh, fLow, fHigh;
    };
    const Case cases[] = {
        {230, 0.1, 50, 0.5, 207, 253, 49.5, 50.5},                  // products on the grid stay there
        {230, 0.08, 50, 0.4, 211.6, 248.4, 49.6, 50.4},
        {230, 0.0833, 50, 0.333, 210.8, 249.2, 49.66, 50.34},      // 210.841 / 249.159, 49.667 / 50.333
    };
    for (const auto& c : cases) {
        LimitSet set;
        set.nominalVolt = c.nominalVolt;
        set.voltBad = c.voltBad;
        set.nominalHertz = c.nominalHertz;
        set.hertzBad = c.hertzBad;
        const auto b = AlarmPreset::bands(set);
        EXPECT_DOUBLE_EQ(b.uLow, c.uLow);
        EXPECT_DOUBLE_EQ(b.uHigh, c.uHigh);
        EXPECT_DOUBLE_EQ(b.fLow, c.fLow);
        EXPECT_DOUBLE_EQ(b.fHigh, c.fHigh);
    }
}

TEST(AlarmPreset, TitlesFollowTheLimitSetAndNeverFail) {
    LimitSet set;
    set.voltBad = 0.08;
    set.hertzBad = 0.4;
    set.rcdTrip = 0.1;
    set.powerFactorWarn = 0.85;
    EXPECT_EQ(AlarmPreset(AlarmPreset::overvoltage).title(set), "Überspannung L-N > 248,4 V (+8 %)");
    EXPECT_EQ(AlarmPreset(AlarmPreset::undervoltage).title(set), "Unterspannung L-N < 211,6 V (\u22128 %)");
    EXPECT_EQ(AlarmPreset(AlarmPreset::frequency).title(set), "Frequenz außerhalb 49,6 \u2026 50,4 Hz");
    EXPECT_EQ(AlarmPreset(AlarmPreset::rcm).title(set), "Differenzstrom (RCM) > 100 mA");
    EXPECT_EQ(AlarmPreset(AlarmPreset::powerFactor).title(set), "cos \u03C6 < 0,85");
    EXPECT_EQ(AlarmPreset(AlarmPreset::thdU).title(set), "THD Spannung > 8 % (EN 50160)");

    LimitSet wild;
    wild.nominalVolt = std::numeric_limits<double>::infinity();
    wild.starBad = 1e19;
    wild.rcdTrip = std::numeric_limits<double>::quiet_NaN();
    wild.hertzBad = 1e300;
    EXPECT_EQ(AlarmPreset(AlarmPreset::starPoint).title(wild), "Sternpunktverschiebung U0 > 1e+19 V");
    EXPECT_EQ(AlarmPreset(AlarmPreset::rcm).title(wild), "Differenzstrom (RCM) > nan mA");
    EXPECT_EQ(AlarmPreset(AlarmPreset::overvoltage).title(wild), "Überspannung L-N > inf V (+10 %)");
    EXPECT_EQ(AlarmPreset(AlarmPreset::frequency).title(wild), "Frequenz außerhalb -1e+300 \u2026 1e+300 Hz");
    EXPECT_EQ(AlarmPreset::numberText(12.5), "12,5");
    EXPECT_EQ(AlarmPreset::numberText(-1e12), "-1e+12");
    EXPECT_EQ(AlarmPreset::numberText(999999999999.0), "999999999999");
}

TEST(AlarmPreset, EachPresetCreatesItsRules) {
    using C = AlarmCondition;
    using S = AlarmSeverity;
    struct Expected {
        AlarmPreset preset;
        std::vector<int> addresses;
        std::vector<C> conditions;  // one per rule, or one for all
        std::vector<double> thresholds;
        double hysteresis, delay;
        S severity;
        const char* note;
        double displayScale;
    };
    const Expected table[] = {
        {AlarmPreset::overvoltage, {19000, 19002, 19004}, {C::above}, {253}, 2, 10, S::alarm, "", 1},
        {AlarmPreset::undervoltage, {19000, 19002, 19004}, {C::below}, {207}, 2, 10, S::alarm, "", 1},
        {AlarmPreset::frequency, {19050, 19050}, {C::above, C::below}, {50.5, 49.5}, 0.05, 5, S::alarm, "", 1},
        {AlarmPreset::thdU, {19110, 19112, 19114}, {C::above}, {8}, 0.5, 60, S::warning, "", 1},
        {AlarmPreset::powerFactor, {19044, 19046, 19048}, {C::below}, {0.9}, 0.02, 60, S::warning, "", 1},
        {AlarmPreset::overcurrent, {19012, 19014, 19016}, {C::above}, {63}, 2, 5, S::alarm, "", 1},
        {AlarmPreset::neutral, {19018}, {C::above}, {20}, 2, 10, S::warning, "", 1},
        {AlarmPreset::starPoint, {802}, {C::above}, {5}, 1, 5, S::alarm, "N-Leiter prüfen", 1},
        {AlarmPreset::unbalance, {90000}, {C::above}, {2}, 0.2, 60, S::warning, "", 1},
        {AlarmPreset::rcm, {10873, 10875}, {C::above}, {0.03}, 0.005, 1, S::alarm, "", 1},
        {AlarmPreset::power, {19026}, {C::above}, {50000}, 2000, 10, S::warning, "", 1000},
    };
    const LimitSet defaults;
    for (const auto& e : table) {
        SCOPED_TRACE(std::string(e.preset.caseName()));
        const auto rules = e.preset.rules(defaults);
        ASSERT_EQ(rules.size(), e.addresses.size());
        for (size_t i = 0; i < rules.size(); ++i) {
            const auto& r = rules[i];
            EXPECT_EQ(r.address, e.addresses[i]);
            EXPECT_EQ(r.condition, e.conditions[e.conditions.size() == 1 ? 0 : i]);
            EXPECT_DOUBLE_EQ(r.threshold, e.thresholds[e.thresholds.size() == 1 ? 0 : i]);
            EXPECT_EQ(r.hysteresis, e.hysteresis);
            EXPECT_EQ(r.delay, e.delay);
            EXPECT_EQ(r.severity, e.severity);
            EXPECT_EQ(r.note, e.note);
            EXPECT_EQ(r.displayScale, e.displayScale);
            EXPECT_TRUE(r.enabled && r.notify && r.sound);
            EXPECT_TRUE(r.measurement()) << r.address;  // every preset register is in the vocabulary
        }
    }
}

class AlarmPresetOnAMeter : public AlarmFixture {};

TEST_F(AlarmPresetOnAMeter, ChosenPresetsAddTheirRulesWithFreshIDsAndWatchTheMeter) {
    AlarmEngine engine(meterID, "Bühne");
    LimitSet limits;
    limits.voltBad = 0.08;
    for (int i = 0; i < 2; ++i)
        for (const auto& rule : AlarmPreset(AlarmPreset::overvoltage).rules(limits)) engine.upsert(rule);
    ASSERT_EQ(engine.config().rules.size(), 6u);
    std::set<std::string> ids;
    for (const auto& rule : engine.config().rules) ids.insert(rule.id);
    EXPECT_EQ(ids.size(), 6u);

    // Later changes of the limits do not touch rules that exist.
    limits.voltBad = 0.1;
    EXPECT_EQ(engine.config().rules[0].threshold, 248.4);

    AlarmEngine reloaded(meterID, "Bühne");
    EXPECT_EQ(reloaded.config().rules, engine.config().rules);

    for (int t = 0; t <= 10; ++t) engine.evaluate({{19000, 249}, {19002, 230}, {19004, 230}}, at(t));
    EXPECT_EQ(engine.activeCount(), 2);  // L1 in both copies of the preset
    EXPECT_EQ(engine.severity(19000), AlarmSeverity::alarm);
    ASSERT_FALSE(engine.events().empty());
    EXPECT_EQ(engine.events()[0].text, "Spannung L-N L1 > 248,4 V \u2013 aktuell 249,0 V");
}

}  // namespace
}  // namespace qv
