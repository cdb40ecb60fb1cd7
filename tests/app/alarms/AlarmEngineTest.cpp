// Evaluation of rules with delay and hysteresis, the communication-loss alarm, the log with its
// cap, persistence, and what each logged event sets off (note, announcement, sound).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "app/alarms/AlarmTestSupport.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using Kind = AlarmEvent::Kind;
using testing::AlarmFixture;

AlarmRule makeRule(int address, AlarmCondition condition, double threshold, double hysteresis, double delay,
                   AlarmSeverity severity = AlarmSeverity::alarm) {
    AlarmRule rule;
    rule.address = address;
    rule.condition = condition;
    rule.threshold = threshold;
    rule.hysteresis = hysteresis;
    rule.delay = delay;
    rule.severity = severity;
    return rule;
}

class AlarmEngineTest : public AlarmFixture {
protected:
    std::optional<AlarmEngine> engine;
    int changes = 0;

    void SetUp() override {
        AlarmFixture::SetUp();
        engine.emplace(meterID, "Verteiler A");
        engine->onChange = [this] { ++changes; };
    }

    AlarmRule add(AlarmRule rule) {
        engine->upsert(rule);
        return rule;
    }
    void sample(double t, int address, double value) { engine->evaluate({{address, value}}, at(t)); }
    void fail(double t) { engine->communicationFailed(at(t)); }

    // The log oldest first as (seconds since start, kind).
    std::vector<std::pair<double, Kind>> timeline() const {
        std::vector<std::pair<double, Kind>> out;
        for (auto it = engine->events().rbegin(); it != engine->events().rend(); ++it)
            out.emplace_back(std::chrono::duration<double>(it->date - start).count(), it->kind);
        return out;
    }
};

// MARK: Rule evaluation

struct Step {
    double t;
    std::optional<double> value;  // none: the sample lacks the address
};

struct RuleCase {
    const char* name;
    AlarmCondition condition;
    double threshold, hysteresis, delay;
    std::vector<Step> samples;
    std::vector<std::pair<double, Kind>> events;
};

std::vector<Step> steady(double from, double to, double value) {
    std::vector<Step> out;
    for (double t = from; t <= to; t += 1) out.push_back({t, value});
    return out;
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const double nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto above = AlarmCondition::above;
constexpr auto below = AlarmCondition::below;

const RuleCase ruleCases[] = {
    {"above: raise after the delay, hold inside the hysteresis, clear after the delay", above, 230, 5, 5,
     join({steady(0, 5, 231), steady(6, 19, 228), steady(20, 25, 225)}),
     {{5, Kind::raised}, {25, Kind::cleared}}},
    {"below: mirror image with the hysteresis above the threshold", below, 207, 2, 10,
     join({steady(0, 10, 206), steady(11, 20, 208.9), steady(21, 31, 209)}),
     {{10, Kind::raised}, {31, Kind::cleared}}},
    {"delay 0 raises on the first sample; without hysteresis equality clears", above, 100, 0, 0,
     {{0, 101}, {1, 100}},
     {{0, Kind::raised}, {1, Kind::cleared}}},
    {"equality with the threshold raises neither way (above)", above, 100, 0, 0, steady(0, 3, 100), {}},
    {"equality with the threshold raises neither way (below)", below, 100, 0, 0, steady(0, 3, 100), {}},
    {"one sample back under the threshold restarts the raise wait", above, 230, 0, 5,
     join({steady(0, 2, 231), {{3, 229}}, steady(4, 9, 231)}),
     {{9, Kind::raised}}},
    {"a missing or NaN value keeps a running wait; the next value may raise at once", above, 230, 0, 5,
     {{0, 231}, {1, std::nullopt}, {2, nan}, {6, 231}},
     {{6, Kind::raised}}},
    {"a value back inside the hysteresis restarts the clear wait", above, 230, 5, 5,
     join({steady(0, 5, 231), {{6, 224}, {8, 226}}, steady(9, 14, 224)}),
     {{5, Kind::raised}, {14, Kind::cleared}}},
    {"below without reaching the clear band stays raised", below, 49.5, 0.05, 5,
     join({steady(0, 5, 49.4), steady(6, 30, 49.54)}),
     {{5, Kind::raised}}},
};

TEST_F(AlarmEngineTest, RuleKindsWithHysteresisAndDelays) {
    for (const auto& c : ruleCases) {
        SCOPED_TRACE(c.name);
        engine.emplace(UUIDText::random(), "Verteiler A");
        const auto rule = add(makeRule(19000, c.condition, c.threshold, c.hysteresis, c.delay));
        for (const auto& step : c.samples) {
            MeterValues values{{19002, 1.0}};
            if (step.value) values[19000] = *step.value;
            engine->evaluate(values, at(step.t));
        }
        EXPECT_EQ(timeline(), c.events);
        for (const auto& event : engine->events()) EXPECT_EQ(event.ruleID, rule.id);
    }
}

TEST_F(AlarmEngineTest, PendingStateAndSinceFollowTheWait) {
    const auto rule = add(makeRule(19000, above, 230, 5, 5));
    sample(0, 19000, 231);
    EXPECT_TRUE(engine->isPending(rule));
    EXPECT_EQ(engine->states().at(rule.id).pendingSince, at(0));
    EXPECT_EQ(engine->activeCount(), 0);
    sample(5, 19000, 231);
    EXPECT_FALSE(engine->isPending(rule));
    EXPECT_EQ(engine->states().at(rule.id), (AlarmRuleState{true, std::nullopt, at(5)}));
    EXPECT_EQ(engine->activeCount(), 1);
    sample(6, 19000, 228);  // inside the hysteresis: no clear wait
    EXPECT_FALSE(engine->isPending(rule));
}

TEST_F(AlarmEngineTest, EventTextsCarryTheSummaryTheValueAndTheNote) {
    auto rule = makeRule(19000, above, 230, 5, 0);
    rule.note = "Generator prüfen";
    add(rule);
    sample(0, 19000, 231);
    sample(1, 19000, 224.5);
    ASSERT_EQ(engine->events().size(), 2u);
    EXPECT_EQ(engine->events()[1].text, "Spannung L-N L1 > 230,0 V \u2013 aktuell 231,0 V (Generator prüfen)");
    EXPECT_EQ(engine->events()[0].text, "Wieder normal: Spannung L-N L1 = 224,5 V (Generator prüfen)");
    EXPECT_FALSE(engine->events()[1].acknowledged);
    EXPECT_TRUE(engine->events()[0].acknowledged);  // clears are stored acknowledged
    EXPECT_EQ(engine->unacknowledgedCount(), 1);
}

TEST_F(AlarmEngineTest, ARuleOutsideTheVocabularyChangesStateWithoutEvents) {
    const auto rule = add(makeRule(4711, above, 1, 0, 0));
    sample(0, 4711, 2);
    EXPECT_TRUE(engine->states().at(rule.id).active);
    EXPECT_TRUE(engine->events().empty());
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(AlarmEngineTest, RaiseIsNotedAnnouncedAndSoundedInThatOrder) {
    add(makeRule(19000, above, 230, 5, 0, AlarmSeverity::warning));
    sample(0, 19000, 231);
    const auto id = engine->events()[0].id;
    const std::string text = "Spannung L-N L1 > 230,0 V \u2013 aktuell 231,0 V";
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "note Verteiler A | Warnung | " + text,
                                 "push Verteiler A | " + text + " | warning",
                                 "feed 1",
                                 "system \U0001F7E0 Warnung \u2013 Verteiler A | " + text + " | " + id,
                                 "sound Funk",
                             }));
    journal.lines.clear();
    sample(1, 19000, 220);
    const std::string clearText = "Wieder normal: Spannung L-N L1 = 220,0 V";
    EXPECT_EQ(journal.lines.front(), "note Verteiler A | Info | Behoben: " + clearText);
    EXPECT_TRUE(journal.starting("sound").empty());  // a clear never sounds
    EXPECT_EQ(journal.starting("push"), std::vector<std::string>{"push Verteiler A | " + clearText + " | cleared"});
}

TEST_F(AlarmEngineTest, NotifyAndSoundFollowTheRule) {
    auto quiet = makeRule(19000, above, 230, 0, 0);
    quiet.notify = false;
    quiet.sound = false;
    add(quiet);
    sample(0, 19000, 231);
    EXPECT_EQ(engine->events().size(), 1u);
    EXPECT_EQ(journal.lines.size(), 1u);  // only the note
    EXPECT_EQ(journal.starting("note").size(), 1u);
}

TEST_F(AlarmEngineTest, SilenceShowModeAndTheSoundSwitch) {
    struct Case {
        const char* name;
        bool silent;
        bool show;
        std::optional<nlohmann::json> soundSetting;
        bool pushed, system, sounded;
    };
    const Case cases[] = {
        {"normal", false, false, std::nullopt, true, true, true},
        {"engines silent: logged and noted only", true, false, std::nullopt, false, false, false},
        {"show mode: pushed and held, no system notification, no sound", false, true, std::nullopt, true, false, false},
        {"sound switched off", false, false, false, true, true, false},
        {"sound setting that is no boolean counts as on", false, false, "aus", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        ShowMode::shared().setPeriod(std::nullopt, std::nullopt);
        ShowMode::shared().clearHeld();
        UserDefaults::standard().remove("sound.enabled");
        AlarmEngine::silent = c.silent;
        if (c.show) runShow(2);
        if (c.soundSetting) UserDefaults::standard().set("sound.enabled", *c.soundSetting);
        journal.lines.clear();
        engine.emplace(UUIDText::random(), "Verteiler A");
        add(makeRule(19000, above, 230, 0, 0));
        sample(0, 19000, 231);
        EXPECT_EQ(engine->events().size(), 1u);
        EXPECT_EQ(journal.starting("note").size(), 1u);
        EXPECT_EQ(journal.starting("push").size(), c.pushed ? 1u : 0u);
        EXPECT_EQ(journal.starting("system").size(), c.system ? 1u : 0u);
        EXPECT_EQ(journal.starting("sound"),
                  c.sounded ? std::vector<std::string>{"sound Sosumi"} : std::vector<std::string>{});
        EXPECT_EQ(ShowMode::shared().held().size(), c.show ? 1u : 0u);
    }
}

TEST_F(AlarmEngineTest, SoundsPlayAgainOnceShowModeHasEnded) {
    ShowMode::shared().setPeriod(at(10), at(0));
    add(makeRule(19000, above, 230, 0, 0));
    sample(0, 19000, 231);
    sample(1, 19000, 220);
    fake.advance(std::chrono::seconds(11));
    sample(11, 19000, 231);
    EXPECT_EQ(journal.starting("sound"), std::vector<std::string>{"sound Sosumi"});
}

TEST_F(AlarmEngineTest, SeverityAndActiveCountOverEnabledActiveRules) {
    const auto warn = add(makeRule(19000, above, 230, 0, 0, AlarmSeverity::warning));
    const auto alarm = add(makeRule(19000, above, 250, 0, 0, AlarmSeverity::alarm));
    sample(0, 19000, 240);
    EXPECT_EQ(engine->severity(19000), AlarmSeverity::warning);
    sample(1, 19000, 260);
    EXPECT_EQ(engine->severity(19000), AlarmSeverity::alarm);
    EXPECT_EQ(engine->activeCount(), 2);
    EXPECT_EQ(engine->severity(19002), std::nullopt);
    sample(2, 19000, 200);
    EXPECT_EQ(engine->severity(19000), std::nullopt);

    // Disabling an active rule drops its state without a clear event.
    sample(3, 19000, 260);
    const auto before = engine->events().size();
    auto disabled = alarm;
    disabled.enabled = false;
    engine->upsert(disabled);
    EXPECT_EQ(engine->activeCount(), 1);
    sample(4, 19000, 260);
    EXPECT_EQ(engine->events().size(), before);
    EXPECT_FALSE(engine->states().count(alarm.id));
    EXPECT_TRUE(engine->states().at(warn.id).active);
}

TEST_F(AlarmEngineTest, ForgettingAddressesDropsStatesAndReportsOnlyRealChanges) {
    const auto rule = add(makeRule(19000, above, 230, 0, 0));
    changes = 0;
    engine->forget({19000});
    EXPECT_EQ(changes, 0);  // no state yet
    sample(0, 19000, 231);
    changes = 0;
    engine->forget({19002});
    EXPECT_EQ(changes, 0);
    engine->forget({19000, 19002});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(engine->states().count(rule.id));
    EXPECT_EQ(engine->events().size(), 1u);  // no clear event
}

// MARK: Communication loss

TEST_F(AlarmEngineTest, CommunicationLossAfterTheDelayAndRecovery) {
    for (int t = 0; t <= 14; ++t) fail(t);
    ASSERT_EQ(timeline(), (std::vector<std::pair<double, Kind>>{{10, Kind::commLost}}));
    const auto& lost = engine->events()[0];
    EXPECT_EQ(lost.text, "Kommunikationsausfall \u2013 keine Antwort seit 10 s");
    EXPECT_EQ(lost.severity, AlarmSeverity::alarm);
    EXPECT_FALSE(lost.ruleID);
    EXPECT_FALSE(lost.acknowledged);
    EXPECT_TRUE(engine->commLost());
    EXPECT_EQ(engine->activeCount(), 1);
    EXPECT_EQ(journal.starting("sound"), std::vector<std::string>{"sound Sosumi"});
    EXPECT_EQ(journal.starting("push").size(), 1u);

    journal.lines.clear();
    engine->evaluate({}, at(15));
    EXPECT_FALSE(engine->commLost());
    const auto& restored = engine->events()[0];
    EXPECT_EQ(restored.kind, Kind::commRestored);
    EXPECT_EQ(restored.text, "Kommunikation wiederhergestellt");
    EXPECT_TRUE(restored.acknowledged);
    EXPECT_EQ(engine->unacknowledgedCount(), 1);
    EXPECT_EQ(journal.starting("push"),
              std::vector<std::string>{"push Verteiler A | Kommunikation wiederhergestellt | cleared"});
    EXPECT_TRUE(journal.starting("sound").empty());
}

TEST_F(AlarmEngineTest, TheDelayCountsFromTheLastGoodSample) {
    engine->evaluate({}, at(0));
    fail(9.5);
    EXPECT_FALSE(engine->commLost());
    fail(10);
    EXPECT_TRUE(engine->commLost());
}

TEST_F(AlarmEngineTest, DisabledLossIsNeverRaisedAndARunningOneEndsUnannounced) {
    fail(0);
    fail(10);
    ASSERT_TRUE(engine->commLost());
    auto config = engine->config();
    config.commLossEnabled = false;
    engine->setConfig(config);
    fail(30);
    journal.lines.clear();
    engine->evaluate({}, at(31));
    EXPECT_EQ(engine->events()[0].kind, Kind::commRestored);
    EXPECT_TRUE(journal.starting("push").empty());
    for (int t = 40; t < 100; ++t) fail(t);
    EXPECT_FALSE(engine->commLost());
}

TEST_F(AlarmEngineTest, UnusableCommunicationLossDelaysAreClampedBeforeTheyBecomeText) {
    struct Case {
        double delay;
        double failAt;  // first failure at 0, second at failAt
        bool raised;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.9, 2.9, true, "Kommunikationsausfall \u2013 keine Antwort seit 2 s"},
        {-5, 0, true, "Kommunikationsausfall \u2013 keine Antwort seit 0 s"},
        {nan, 10, true, "Kommunikationsausfall \u2013 keine Antwort seit 10 s"},
        {inf, 1e6, false, ""},
        {inf, 11.0 * 365 * 24 * 3600, true, "Kommunikationsausfall \u2013 keine Antwort seit 315360000 s"},
        {1e300, 11.0 * 365 * 24 * 3600, true, "Kommunikationsausfall \u2013 keine Antwort seit 315360000 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        engine.emplace(UUIDText::random(), "Verteiler A");
        auto config = engine->config();
        config.commLossDelay = c.delay;
        engine->setConfig(config);
        fail(0);
        if (!engine->commLost()) fail(c.failAt);
        EXPECT_EQ(engine->commLost(), c.raised);
        if (c.raised) {
            EXPECT_EQ(engine->events()[0].text, c.text);
        }
    }
}

TEST_F(AlarmEngineTest, RestartOfARunningMeterEndsRuleAlarmsQuietlyButKeepsTheLossWait) {
    add(makeRule(19000, above, 230, 0, 0));
    sample(0, 19000, 231);
    fail(4);
    const auto since = engine->lastSuccess();
    const bool lost = engine->commLost();
    const auto eventsBefore = engine->events().size();
    engine->reset();
    EXPECT_EQ(engine->activeCount(), 0);
    engine->restoreCommLoss(since, lost);
    fail(9);
    EXPECT_FALSE(engine->commLost());
    fail(10);  // ten seconds after the last good sample, before the restart
    EXPECT_TRUE(engine->commLost());
    EXPECT_EQ(engine->events().size(), eventsBefore + 1);
    EXPECT_EQ(engine->events()[0].kind, Kind::commLost);

    // A loss that was on before the restart comes back without a new event.
    engine->reset();
    engine->restoreCommLoss(since, true);
    EXPECT_TRUE(engine->commLost());
    EXPECT_EQ(engine->events().size(), eventsBefore + 1);
}

// MARK: Log and persistence

TEST_F(AlarmEngineTest, LogIsNewestFirstAndKeepsTheNewestThousand) {
    auto list = nlohmann::ordered_json::array();
    for (int i = 0; i < 1000; ++i) {
        AlarmEvent event;
        event.date = at(-1000 + i);
        event.kind = Kind::commLost;
        event.text = "alt " + std::to_string(i);
        list.insert(list.begin(), event.toJSON());  // newest first
    }
    const auto text = list.dump();
    UserDefaults::standard().setData(engine->logKey(), {text.begin(), text.end()});
    engine.emplace(meterID, "Verteiler A");
    ASSERT_EQ(engine->events().size(), 1000u);
    EXPECT_EQ(engine->events().back().text, "alt 0");

    fail(0);
    fail(10);
    ASSERT_EQ(engine->events().size(), AlarmEngine::logCapacity);
    EXPECT_EQ(engine->events().front().kind, Kind::commLost);
    EXPECT_EQ(engine->events().front().date, at(10));
    EXPECT_EQ(engine->events().back().text, "alt 1");  // the oldest is gone

    AlarmEngine reloaded(meterID, "Verteiler A");
    EXPECT_EQ(reloaded.events(), engine->events());
}

TEST_F(AlarmEngineTest, AnUnreadableEventIsLeftOutNotTheWholeLog) {
    AlarmEvent good;
    good.date = at(0);
    good.text = "gut";
    const auto text = "[" + good.toJSON().dump() + R"(,{"id":"kaputt"}])";
    UserDefaults::standard().setData(engine->logKey(), {text.begin(), text.end()});
    AlarmEngine reloaded(meterID, "Verteiler A");
    ASSERT_EQ(reloaded.events().size(), 1u);
    EXPECT_EQ(reloaded.events()[0].text, "gut");
}

TEST_F(AlarmEngineTest, ConfigurationIsStoredAsDataAndReadBackByTheNextEngine) {
    const auto rule = add(makeRule(19050, below, 49.5, 0.05, 5));
    const auto data = UserDefaults::standard().data("alarms." + meterID);
    ASSERT_TRUE(data);
    const auto stored = nlohmann::json::parse(data->begin(), data->end());
    EXPECT_EQ(stored["rules"][0]["condition"], "kleiner als");
    EXPECT_EQ(stored["commLossDelay"], 10);

    AlarmEngine reloaded(meterID, "Verteiler A");
    ASSERT_EQ(reloaded.config().rules.size(), 1u);
    EXPECT_EQ(reloaded.config().rules[0], rule);
}

TEST_F(AlarmEngineTest, AConfigurationWithANumberWithoutJSONTextKeepsWhatIsStored) {
    add(makeRule(19000, above, 230, 0, 0));
    const auto before = UserDefaults::standard().data(engine->configKey());
    add(makeRule(19000, above, nan, 0, 0));
    EXPECT_EQ(engine->config().rules.size(), 2u);
    EXPECT_EQ(UserDefaults::standard().data(engine->configKey()), before);
}

TEST_F(AlarmEngineTest, OneBadStoredRuleDoesNotEmptyTheConfiguration) {
    const auto good = makeRule(19000, above, 253, 2, 10);
    auto goodJSON = nlohmann::json::parse(good.toJSON().dump());
    auto bad = goodJSON;
    bad["id"] = UUIDText::random();
    bad.erase("displayScale");
    auto broken = goodJSON;
    broken["id"] = UUIDText::random();
    broken.erase("condition");
    const auto text = nlohmann::json{{"rules", {goodJSON, bad, broken}}, {"commLossDelay", 30}}.dump();
    UserDefaults::standard().setData("alarms." + meterID, {text.begin(), text.end()});

    AlarmEngine reloaded(meterID, "Verteiler A");
    ASSERT_EQ(reloaded.config().rules.size(), 2u);
    EXPECT_EQ(reloaded.config().rules[0], good);
    EXPECT_EQ(reloaded.config().rules[1].id, bad["id"]);
    EXPECT_EQ(reloaded.config().commLossDelay, 30);

    // The next save writes the unreadable rule back as it was.
    reloaded.upsert(makeRule(19002, above, 253, 2, 10));
    const auto data = UserDefaults::standard().data("alarms." + meterID);
    const auto stored = nlohmann::json::parse(data->begin(), data->end());
    ASSERT_EQ(stored["rules"].size(), 4u);
    EXPECT_EQ(stored["rules"][3], broken);
}

TEST_F(AlarmEngineTest, AStoredValueThatIsNoConfigurationLeavesTheDefaultAndIsKeptUntilTheNextSave) {
    UserDefaults::standard().set("alarms." + meterID, nlohmann::json::binary({'[', '1'}));
    AlarmEngine reloaded(meterID, "Verteiler A");
    EXPECT_TRUE(reloaded.config().rules.empty());
    EXPECT_TRUE(reloaded.config().commLossEnabled);
    EXPECT_EQ(UserDefaults::standard().data("alarms." + meterID), (UserDefaults::Bytes{'[', '1'}));
    reloaded.reloadConfig();  // unreadable: nothing changes, nothing is written
    EXPECT_EQ(UserDefaults::standard().data("alarms." + meterID), (UserDefaults::Bytes{'[', '1'}));
}

// MARK: Rule edits

TEST_F(AlarmEngineTest, ReloadAfterAnEditKeepsTheStatesOfUnchangedRules) {
    const auto steadyRule = add(makeRule(19000, above, 230, 0, 5));
    const auto edited = add(makeRule(19002, above, 230, 0, 5));
    for (int t = 0; t <= 5; ++t) engine->evaluate({{19000, 240}, {19002, 240}}, at(t));
    ASSERT_EQ(engine->activeCount(), 2);
    ASSERT_EQ(journal.starting("push").size(), 2u);

    // Another writer (a client through the server's settings) changes one rule.
    AlarmConfig written = engine->config();
    written.rules[1].threshold = 235;
    const auto text = *AlarmJSON::storedText(written.toJSON());
    UserDefaults::standard().setData(engine->configKey(), {text.begin(), text.end()});
    engine->reloadConfig();

    EXPECT_TRUE(engine->states().at(steadyRule.id).active);
    EXPECT_FALSE(engine->states().count(edited.id));
    EXPECT_EQ(engine->config().rules[1].threshold, 235);
    for (int t = 6; t <= 11; ++t) engine->evaluate({{19000, 240}, {19002, 240}}, at(t));
    // Only the edited rule is judged afresh and raised again; the unchanged alarm stays quiet.
    const auto pushes = journal.starting("push");
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_NE(pushes[2].find("Spannung L-N L2"), std::string::npos);
    EXPECT_EQ(engine->activeCount(), 2);

    // A reload of an unchanged configuration changes no state and sets off nothing.
    journal.lines.clear();
    const auto statesBefore = engine->states();
    engine->reloadConfig();
    engine->evaluate({{19000, 240}, {19002, 240}}, at(12));
    EXPECT_EQ(engine->states(), statesBefore);
    EXPECT_TRUE(journal.starting("push").empty());
}

TEST_F(AlarmEngineTest, UpsertReplacesInPlaceAndRemoveDeletesEveryRuleWithTheID) {
    const auto a = add(makeRule(19000, above, 230, 0, 0));
    const auto b = add(makeRule(19002, above, 230, 0, 0));
    sample(0, 19000, 231);
    ASSERT_TRUE(engine->states().at(a.id).active);

    engine->upsert(a);  // saved unchanged: the alarm stays
    EXPECT_TRUE(engine->states().at(a.id).active);
    auto changed = a;
    changed.threshold = 240;
    engine->upsert(changed);  // edited: judged afresh, without a clear event
    EXPECT_FALSE(engine->states().count(a.id));
    ASSERT_EQ(engine->config().rules.size(), 2u);
    EXPECT_EQ(engine->config().rules[0], changed);
    EXPECT_EQ(engine->events().size(), 1u);

    changes = 0;
    engine->remove(b.id);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(engine->config().rules, std::vector<AlarmRule>{changed});
}

TEST_F(AlarmEngineTest, AClientStartsFromTheDefaultConfigurationAndWritesNoLog) {
    add(makeRule(19000, above, 230, 0, 0));
    clientMode->set(true);
    AlarmEngine client(meterID, "Verteiler A");
    EXPECT_TRUE(client.config().rules.empty());
    EXPECT_TRUE(client.events().empty());
    const auto logBefore = UserDefaults::standard().get(client.logKey());
    client.communicationFailed(at(0));
    client.communicationFailed(at(10));
    EXPECT_EQ(client.events().size(), 1u);
    EXPECT_EQ(UserDefaults::standard().get(client.logKey()), logBefore);
}

}  // namespace
}  // namespace qv
