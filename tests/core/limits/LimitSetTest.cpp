#include "core/limits/LimitSet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using nlohmann::json;
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Collects every report of the decodes made while it lives.
class LimitSetDecode : public ::testing::Test {
protected:
    std::vector<std::vector<std::string>> reports;
    ScopedLimitReport collect{[this](const std::vector<std::string>& m) { reports.push_back(m); }};

    LimitSet decode(const std::string& text) {
        const auto set = LimitSet::fromJSON(json::parse(text));
        EXPECT_TRUE(set.has_value()) << text;
        return set.value_or(LimitSet());
    }
};

TEST_F(LimitSetDecode, OutOfRangeValuesFallBackToTheirDefaultWithOneMessageEach) {
    struct Case {
        const char* json;
        double LimitSet::*field;
        double expected;
        const char* message;
    };
    const Case cases[] = {
        {R"({"nominalVolt":0})", &LimitSet::nominalVolt, 230, "nominalVolt 0.0 außerhalb 100.0…500.0"},
        {R"({"rcdTrip":30})", &LimitSet::rcdTrip, 0.03, "rcdTrip 30.0 außerhalb 0.006…1.0"},
        {R"({"rcdTrip":0})", &LimitSet::rcdTrip, 0.03, "rcdTrip 0.0 außerhalb 0.006…1.0"},
        {R"({"voltBad":-0.1})", &LimitSet::voltBad, 0.1, "voltBad -0.1 außerhalb 0.005…0.5"},
        {R"({"voltBad":10})", &LimitSet::voltBad, 0.1, "voltBad 10.0 außerhalb 0.005…0.5"},
        {R"({"neutralMinPhase":120})", &LimitSet::neutralMinPhase, 1, "neutralMinPhase 120.0 außerhalb 0.0…100.0"},
        {R"({"pingLatencyMs":1e19})", &LimitSet::pingLatencyMs, 50, "pingLatencyMs 1e+19 außerhalb 1.0…10000.0"},
        {R"({"serverRAMWarn":0.5})", &LimitSet::serverRAMWarn, 90, "serverRAMWarn 0.5 außerhalb 1.0…100.0"},
    };
    for (const auto& c : cases) {
        reports.clear();
        const auto set = decode(c.json);
        EXPECT_EQ(set.*c.field, c.expected) << c.json;
        ASSERT_EQ(reports.size(), 1u) << c.json;
        EXPECT_EQ(reports[0], std::vector<std::string>{c.message}) << c.json;
    }
}

TEST_F(LimitSetDecode, InvertedPairsResetBothInCheckOrder) {
    const auto set = decode(R"({"voltWarn":0.12,"voltBad":0.10,"loadWarn":120,"loadBad":100})");
    ASSERT_EQ(reports.size(), 1u);  // one report for the whole set
    EXPECT_EQ(reports[0], (std::vector<std::string>{"Last: Warnung 120.0 nicht unter Fehler 100.0",
                                                     "Spannung: Warnung 0.12 nicht unter Fehler 0.1"}));
    EXPECT_EQ(set.loadWarn, 80);
    EXPECT_EQ(set.loadBad, 100);
    EXPECT_EQ(set.voltWarn, 0.06);
    EXPECT_EQ(set.voltBad, 0.1);
}

TEST_F(LimitSetDecode, EqualWarningAndAlarmIsAConflict) {
    const auto set = decode(R"({"cpuWarn":90,"cpuBad":90,"serverDiskWarn":97})");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<std::string>{"CPU: Warnung 90.0 nicht unter Fehler 90.0",
                                                     "Server-Platte: Warnung 97.0 nicht unter Fehler 97.0"}));
    EXPECT_EQ(set.cpuWarn, 75);
    EXPECT_EQ(set.serverDiskBad, 97);
}

TEST_F(LimitSetDecode, PairTestSeesTheRangeRepairedValues) {
    // The warning 400 is out of range and becomes 80, which lies below the alarm 90: no pair message.
    const auto set = decode(R"({"loadWarn":400,"loadBad":90})");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::vector<std::string>{"loadWarn 400.0 außerhalb 1.0…300.0"});
    EXPECT_EQ(set.loadBad, 90);
}

TEST_F(LimitSetDecode, MinimumVoltageMustLieBelowNominal) {
    auto set = decode(R"({"nominalVolt":100})");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::vector<std::string>{"voltMin 100.0 nicht unter nominalVolt 100.0"});
    EXPECT_EQ(set.voltMin, 40);

    reports.clear();
    set = decode(R"({"nominalVolt":120,"voltMin":150})");
    EXPECT_EQ(reports.at(0), std::vector<std::string>{"voltMin 150.0 nicht unter nominalVolt 120.0"});
    EXPECT_EQ(set.voltMin, 100);
}

TEST_F(LimitSetDecode, SensibleValuesAndEmptyObjectPassWithoutReport) {
    const auto set = decode(R"({"voltBad":0.08,"nominalVolt":120,"voltMin":90,"hertzBad":0.6,"rcdTrip":0.1})");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(set.voltBad, 0.08);
    EXPECT_EQ(set.nominalVolt, 120);
    EXPECT_EQ(set.voltMin, 90);
    EXPECT_EQ(set.hertzBad, 0.6);
    EXPECT_EQ(set.rcdTrip, 0.1);

    EXPECT_EQ(decode("{}"), LimitSet());
    EXPECT_TRUE(reports.empty());
}

TEST_F(LimitSetDecode, BadMembersTakeTheirDefaultSilently) {
    const auto set = decode(
        R"({"nominalVolt":"240","nominalHertz":null,"rcdTrip":true,"loadWarn":{},"loadBad":[1],"unknown":5,"starBad":6})");
    EXPECT_TRUE(reports.empty());
    LimitSet expected;
    expected.starBad = 6;
    EXPECT_EQ(set, expected);
}

TEST_F(LimitSetDecode, ZeroOfBothSignsPassesAZeroLowBound) {
    const auto set = decode(R"({"neutralMinPhase":-0.0,"upsRuntimeMinutes":0})");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(set.neutralMinPhase, 0);
    EXPECT_EQ(set.upsRuntimeMinutes, 0);
}

TEST_F(LimitSetDecode, OnlyANonObjectFails) {
    for (const char* text : {"[]", "3", "\"x\"", "null", "true"}) EXPECT_FALSE(LimitSet::fromJSON(json::parse(text))) << text;
}

TEST(LimitSetSanitize, NonFiniteValuesAreOutOfRange) {
    LimitSet set;
    set.nominalVolt = inf;
    set.voltWarn = nan;
    set.hertzBad = -inf;
    EXPECT_EQ(set.sanitize(), (std::vector<std::string>{"nominalVolt inf außerhalb 100.0…500.0",
                                                         "voltWarn nan außerhalb 0.005…0.5",
                                                         "hertzBad -inf außerhalb 0.01…5.0"}));
    EXPECT_EQ(set, LimitSet());
    EXPECT_TRUE(set.sanitize().empty());
}

TEST(LimitSetSanitize, EveryFieldHasItsDefaultInRange) {
    LimitSet set;
    ASSERT_EQ(LimitSet::fields().size(), 32u);
    for (const auto& f : LimitSet::fields()) {
        EXPECT_EQ(set.*f.member, f.defaultValue) << f.name;
        EXPECT_LE(f.low, f.defaultValue) << f.name;
        EXPECT_GE(f.high, f.defaultValue) << f.name;
    }
    EXPECT_TRUE(set.sanitize().empty());
}

TEST(LimitSetEquality, ComparesEveryFieldAsDouble) {
    LimitSet a, b;
    EXPECT_EQ(a, b);
    b.serverRAMWarn = 91;  // a field the settings screen does not show
    EXPECT_FALSE(a == b);
    LimitSet withNaN;
    withNaN.poeBad = nan;
    EXPECT_FALSE(withNaN == withNaN);
}

TEST(LimitSetReport, DefaultReportWritesOneLine) {
    testing::internal::CaptureStdout();
    LimitSet::defaultReport({"nominalVolt 0.0 außerhalb 100.0…500.0"});
    LimitSet::defaultReport({"a", "b"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Grenzwerte: nominalVolt 0.0 außerhalb 100.0…500.0 – dort gilt der Standardwert\n"
              "Grenzwerte: a; b – dort gilt der Standardwert\n");
}

TEST(LimitSetReport, ScopedReplacementPutsThePreviousHookBack) {
    int outer = 0, inner = 0;
    ScopedLimitReport first([&](const std::vector<std::string>&) { ++outer; });
    {
        ScopedLimitReport second([&](const std::vector<std::string>&) { ++inner; });
        LimitSet::fromJSON(json::parse(R"({"rcdTrip":5})"));
    }
    LimitSet::fromJSON(json::parse(R"({"rcdTrip":5})"));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

TEST(LimitSetJSON, EncodesAll32KeysAndReadsThemBack) {
    LimitSet set;
    set.poeWarn = 80;
    const auto object = set.toJSON();
    EXPECT_EQ(object.size(), 32u);
    EXPECT_EQ(object["nominalVolt"], 230.0);
    EXPECT_EQ(LimitSet::fromJSON(object), set);
}

// ---- judging -------------------------------------------------------------------------------

struct Verdict {
    std::optional<double> value;
    LimitLevel expected;
};

void expectVerdicts(const char* rule, LimitLevel (LimitSet::*judge)(std::optional<double>) const,
                    std::initializer_list<Verdict> cases, const LimitSet& set = LimitSet()) {
    for (const auto& c : cases)
        EXPECT_EQ((set.*judge)(c.value), c.expected)
            << rule << " " << (c.value ? std::to_string(*c.value) : std::string("absent"));
}

TEST(LimitSetJudging, DefaultThresholdsAtTheirEdges) {
    using L = LimitLevel;
    expectVerdicts("volt", &LimitSet::volt,
                   {{0, L::bad}, {99.9, L::bad}, {207, L::warn}, {216.3, L::ok}, {243.8, L::warn}, {253.1, L::bad},
                    {inf, L::bad}, {-inf, L::bad}});
    expectVerdicts("hertz", &LimitSet::hertz,
                   {{45, L::bad}, {49.5, L::warn}, {49.81, L::ok}, {50.2, L::warn}, {50.5, L::warn}, {50.51, L::bad},
                    {-inf, L::bad}, {inf, L::bad}});
    expectVerdicts("rcm", &LimitSet::rcm, {{0, L::ok}, {0.015, L::warn}, {0.021, L::bad}, {inf, L::bad}});
    expectVerdicts("starPoint", &LimitSet::starPoint, {{0, L::ok}, {3, L::warn}, {5, L::bad}, {inf, L::bad}});
    expectVerdicts("load", &LimitSet::load, {{0, L::ok}, {79.9, L::ok}, {80, L::warn}, {100, L::bad}, {inf, L::bad}});
    expectVerdicts("imbalance", &LimitSet::imbalance, {{0, L::ok}, {30, L::ok}, {30.1, L::warn}, {inf, L::warn}});
    expectVerdicts("powerFactor", &LimitSet::powerFactor, {{0, L::warn}, {0.9, L::ok}, {-inf, L::warn}});
    expectVerdicts("uplink", &LimitSet::uplink, {{69.9, L::ok}, {70, L::warn}, {90, L::bad}, {inf, L::bad}});
    expectVerdicts("cpu", &LimitSet::cpu, {{74.9, L::ok}, {75, L::warn}, {90, L::bad}, {inf, L::bad}});
    expectVerdicts("poe", &LimitSet::poe, {{84.9, L::ok}, {85, L::warn}, {95, L::bad}, {inf, L::bad}});
}

TEST(LimitSetJudging, AbsentAndNaNValuesAreNoValue) {
    const LimitSet set;
    for (const std::optional<double> v : {std::optional<double>(), std::optional<double>(nan)}) {
        for (auto judge : {&LimitSet::load, &LimitSet::volt, &LimitSet::hertz, &LimitSet::rcm, &LimitSet::imbalance,
                           &LimitSet::starPoint, &LimitSet::powerFactor, &LimitSet::uplink, &LimitSet::cpu,
                           &LimitSet::poe}) {
            EXPECT_EQ((set.*judge)(v), LimitLevel::none);
        }
        EXPECT_EQ(set.neutral(v, 40), LimitLevel::none);
        EXPECT_FALSE(set.upsRuntimeLow(v));
    }
}

TEST(LimitSetJudging, NeutralNeedsAPhaseCurrentAboveTheMinimum) {
    const LimitSet set;
    EXPECT_EQ(set.neutral(5, 0.5), LimitLevel::ok);
    EXPECT_EQ(set.neutral(5, 1), LimitLevel::ok);  // must be above 1 A
    EXPECT_EQ(set.neutral(5, 4), LimitLevel::warn);
    EXPECT_EQ(set.neutral(4, 4), LimitLevel::ok);  // must exceed the phase
}

TEST(LimitSetJudging, UpsRuntimeIsLowOnlyBelowTheLimit) {
    const LimitSet set;
    EXPECT_TRUE(set.upsRuntimeLow(9.9));
    EXPECT_FALSE(set.upsRuntimeLow(10));
    EXPECT_TRUE(set.upsRuntimeLow(-inf));
}

TEST(LimitSetJudging, ServerTakesTheFirstRuleThatApplies) {
    const LimitSet set;
    using L = LimitLevel;
    const std::optional<double> none;
    EXPECT_EQ(set.server(none, none, none, false, false), L::ok);
    EXPECT_EQ(set.server(none, none, none, true, false), L::bad);
    EXPECT_EQ(set.server(none, none, none, false, true), L::warn);
    EXPECT_EQ(set.server(80, none, none, false, false), L::warn);
    EXPECT_EQ(set.server(85, none, none, false, false), L::bad);
    EXPECT_EQ(set.server(none, 97, none, false, false), L::bad);
    EXPECT_EQ(set.server(none, 90, none, false, false), L::warn);
    EXPECT_EQ(set.server(none, none, 90, false, false), L::warn);
    EXPECT_EQ(set.server(nan, nan, nan, false, false), L::ok);  // NaN inputs are skipped
    EXPECT_EQ(set.server(inf, none, none, false, false), L::bad);
}

TEST(LimitLevelOrder, WorstIsTheMaximum) {
    EXPECT_EQ(std::max({LimitLevel::ok, LimitLevel::none, LimitLevel::warn}), LimitLevel::warn);
    EXPECT_EQ(limitLevel(3), LimitLevel::bad);
    EXPECT_FALSE(limitLevel(4));
    EXPECT_FALSE(limitLevel(-1));
}

}  // namespace
}  // namespace qv
