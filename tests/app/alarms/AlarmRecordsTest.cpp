// The stored and mirrored JSON forms of rules, configurations, events and rule states.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/alarms/AlarmRemoteState.h"
#include "Quorvantis/base/UUIDText.h"

namespace qv {
namespace {

using nlohmann::json;

json storedRule(const std::string& id, double threshold = 253) {
    return json::parse(R"({"id":")" + id + R"(","enabled":true,"address":19000,"condition":"größer als",
        "threshold":)" + std::to_string(threshold) + R"(,"hysteresis":2,"delay":10,"severity":"Warnung","notify":false,
        "sound":true,"note":"N prüfen","displayScale":1})");
}

json parse(const nlohmann::ordered_json& ordered) { return json::parse(ordered.dump()); }

TEST(AlarmRule, RoundTripsThroughItsStoredFormWithKeysInFieldOrder) {
    AlarmRule rule;
    rule.address = 19050;
    rule.condition = AlarmCondition::below;
    rule.threshold = 49.5;
    rule.severity = AlarmSeverity::warning;
    rule.note = "Generator";
    const auto encoded = rule.toJSON();
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "enabled", "address", "condition", "threshold", "hysteresis", "delay",
                                              "severity", "notify", "sound", "note", "displayScale"}));
    EXPECT_EQ(encoded["condition"], "kleiner als");
    EXPECT_EQ(encoded["severity"], "Warnung");
    EXPECT_EQ(AlarmRule::fromJSON(parse(encoded)), rule);
}

TEST(AlarmRule, StrictReadingNeedsEveryKeyWithItsTypeAndAKnownDisplayText) {
    const auto id = UUIDText::random();
    ASSERT_TRUE(AlarmRule::fromJSON(storedRule(id)));
    for (const char* key : {"id", "enabled", "address", "condition", "threshold", "hysteresis", "delay", "severity",
                            "notify", "sound", "note", "displayScale"}) {
        auto missing = storedRule(id);
        missing.erase(key);
        EXPECT_FALSE(AlarmRule::fromJSON(missing)) << key;
    }
    auto caseName = storedRule(id);
    caseName["condition"] = "below";  // the case name is not the stored form
    EXPECT_FALSE(AlarmRule::fromJSON(caseName));
    auto below = storedRule(id);
    below["condition"] = "kleiner als";
    EXPECT_EQ(AlarmRule::fromJSON(below)->condition, AlarmCondition::below);
    auto lowerCaseID = storedRule(id);
    std::string lower = id;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lowerCaseID["id"] = lower;
    EXPECT_EQ(AlarmRule::fromJSON(lowerCaseID)->id, id);
}

TEST(AlarmRule, SummaryNamesTheValueOrTheBareRegister) {
    AlarmRule rule;
    rule.address = 19000;
    rule.threshold = 253;
    EXPECT_EQ(rule.summary(), "Spannung L-N L1 > 253,0 V");
    rule.condition = AlarmCondition::below;
    EXPECT_EQ(rule.summary(), "Spannung L-N L1 < 253,0 V");
    rule.address = 4711;
    for (double threshold : {0.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        rule.threshold = threshold;
        EXPECT_EQ(rule.summary(), "Register 4711");
    }
    EXPECT_FALSE(rule.measurement());
}

TEST(AlarmRule, RulesThatDifferOnlyInTheirNoteAreUnequal) {
    AlarmRule a;
    AlarmRule b = a;
    EXPECT_EQ(a, b);
    b.note = "anders";
    EXPECT_NE(a, b);
}

TEST(AlarmConfig, MissingKeysReadAsTheDefaults) {
    const auto config = AlarmConfig::fromJSON(json::parse(R"({"rules":[]})"));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->commLossEnabled);
    EXPECT_TRUE(config->builtinPower);
    EXPECT_EQ(config->commLossDelay, 10);
    EXPECT_FALSE(AlarmConfig::fromJSON(json::parse("[1,2]")));
}

TEST(AlarmConfig, OneBadRuleIsRepairedOrSetAsideWithoutEmptyingTheConfiguration) {
    const auto good = UUIDText::random(), repairable = UUIDText::random(), broken = UUIDText::random();
    auto noScale = storedRule(repairable, 207);
    noScale.erase("displayScale");
    auto noThreshold = storedRule(broken);
    noThreshold.erase("threshold");
    json stored = {{"rules", json::array({storedRule(good), noScale, noThreshold})},
                   {"commLossEnabled", false},
                   {"commLossDelay", "dreißig"},
                   {"builtinPower", false}};

    std::vector<std::string> repairs;
    const auto config = AlarmConfig::fromJSON(stored, AlarmJSONForm::stored, repairs);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->rules.size(), 2u);
    EXPECT_EQ(config->rules[0].id, good);
    EXPECT_EQ(config->rules[1].id, repairable);
    EXPECT_EQ(config->rules[1].threshold, 207);
    EXPECT_EQ(config->rules[1].displayScale, 1);    // repaired to the default
    EXPECT_EQ(config->rules[1].note, "N prüfen");   // the readable members stay
    EXPECT_FALSE(config->commLossEnabled);
    EXPECT_EQ(config->commLossDelay, 10);           // malformed member: default
    EXPECT_FALSE(config->builtinPower);
    EXPECT_EQ(repairs.size(), 3u);  // displayScale, the set-aside rule, commLossDelay

    // Saving keeps the rule that could not be read, unchanged, after the readable ones.
    const auto written = parse(config->toJSON());
    ASSERT_EQ(written["rules"].size(), 3u);
    EXPECT_EQ(written["rules"][2], noThreshold);
    EXPECT_EQ(written["rules"][1]["displayScale"], 1);
}

TEST(AlarmConfig, EffectiveCommunicationLossDelayIsAlwaysAWholeNumberOfSeconds) {
    struct Case {
        double stored;
        double effective;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : {Case{10, 10}, Case{2.9, 2.9}, Case{-5, 0}, Case{std::nan(""), 10}, Case{inf, 315360000},
                          Case{1e300, 315360000}, Case{-inf, 0}}) {
        AlarmConfig config;
        config.commLossDelay = c.stored;
        EXPECT_EQ(config.effectiveCommLossDelay(), c.effective) << c.stored;
    }
}

TEST(AlarmEvent, RuleIDIsWrittenOnlyWithARuleAndDatesCountFromTheFormsOrigin) {
    AlarmEvent event;
    event.date = *fromUnixSeconds(978307200 + 100.5);
    event.kind = AlarmEvent::Kind::commLost;
    event.text = "Kommunikationsausfall";
    const auto stored = parse(event.toJSON());
    EXPECT_FALSE(stored.contains("ruleID"));
    EXPECT_EQ(stored["date"], 100.5);
    EXPECT_EQ(stored["kind"], "commLost");
    EXPECT_EQ(stored["severity"], "Alarm");
    EXPECT_EQ(AlarmEvent::fromJSON(stored), event);
    EXPECT_FALSE(AlarmEvent::fromJSON(stored)->ruleID);

    const auto remote = parse(event.toJSON(AlarmJSONForm::remote));
    EXPECT_EQ(remote["date"], 978307200 + 100.5);
    EXPECT_EQ(AlarmEvent::fromJSON(remote, AlarmJSONForm::remote), event);

    event.ruleID = UUIDText::random();
    EXPECT_EQ(AlarmEvent::fromJSON(parse(event.toJSON())), event);
    for (const char* key : {"id", "date", "kind", "severity", "text", "acknowledged"}) {
        auto missing = stored;
        missing.erase(key);
        EXPECT_FALSE(AlarmEvent::fromJSON(missing)) << key;
    }
}

TEST(AlarmEvent, OnlyRaisedAndCommunicationLossRaise) {
    using K = AlarmEvent::Kind;
    for (auto [kind, raises, exported] : {std::tuple{K::raised, true, "Kommt"}, std::tuple{K::cleared, false, "Geht"},
                                          std::tuple{K::commLost, true, "Kommunikation weg"},
                                          std::tuple{K::commRestored, false, "Kommunikation da"}}) {
        AlarmEvent event;
        event.kind = kind;
        EXPECT_EQ(event.isRaise(), raises);
        EXPECT_EQ(AlarmEvent::exportText(kind), exported);
        EXPECT_EQ(AlarmEvent::kindFromRawValue(AlarmEvent::rawValue(kind)), kind);
    }
}

TEST(AlarmRuleState, WritesOnlyTheDatesItHas) {
    const auto state = AlarmRuleState::fromJSON(json::parse(R"({"active":false})"));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->pendingSince);
    EXPECT_FALSE(state->since);
    EXPECT_EQ(parse(state->toJSON()), json::parse(R"({"active":false})"));
    EXPECT_FALSE(AlarmRuleState::fromJSON(json::parse(R"({"since":5})")));

    AlarmRuleState full{true, *fromReferenceSeconds(5), *fromReferenceSeconds(7)};
    EXPECT_EQ(AlarmRuleState::fromJSON(parse(full.toJSON())), full);
}

TEST(AlarmRemoteState, RoundTripsWithUnixDatesAndFailsOnOneBadEvent) {
    AlarmRemoteState state;
    state.config.rules.push_back(AlarmRule{});
    const auto ruleID = state.config.rules[0].id;
    state.states[ruleID] = AlarmRuleState{true, std::nullopt, *fromUnixSeconds(1700000000)};
    AlarmEvent event;
    event.date = *fromUnixSeconds(1700000000);
    state.events.push_back(event);
    state.commLost = true;

    const auto written = parse(state.toJSON());
    EXPECT_EQ(written["states"][ruleID]["since"], 1700000000);
    EXPECT_EQ(written["events"][0]["date"], 1700000000);
    const auto read = AlarmRemoteState::fromJSON(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->states, state.states);
    EXPECT_EQ(read->events, state.events);
    EXPECT_TRUE(read->commLost);
    EXPECT_EQ(read->config.rules, state.config.rules);

    auto broken = written;
    broken["events"][0].erase("kind");
    EXPECT_FALSE(AlarmRemoteState::fromJSON(broken));
    auto noFlag = written;
    noFlag.erase("commLost");
    EXPECT_FALSE(AlarmRemoteState::fromJSON(noFlag));
}

TEST(UUIDText, CanonicalFormIsUpperCaseAndStrict) {
    EXPECT_EQ(UUIDText::canonical("1f0c2a4b-0000-4abc-8def-0123456789ab"), "1F0C2A4B-0000-4ABC-8DEF-0123456789AB");
    for (const char* bad : {"", "1f0c2a4b00004abc8def0123456789ab", "1f0c2a4b-0000-4abc-8def-0123456789ag",
                            "1f0c2a4b-0000-4abc-8def-0123456789abc", "{1f0c2a4b-0000-4abc-8def-0123456789a}"})
        EXPECT_FALSE(UUIDText::canonical(bad)) << bad;
    const auto a = UUIDText::random();
    EXPECT_EQ(UUIDText::canonical(a), a);
    EXPECT_NE(a, UUIDText::random());
}

}  // namespace
}  // namespace qv
