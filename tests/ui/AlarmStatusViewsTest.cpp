// The three small alarm displays of a meter, offscreen: the status cell of a rule, one line of
// the event log and the banner of active alarms, each driven by a real alarm engine.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/alarms/AlarmBanner.h"
#include "Quorvantis/ui/alarms/EventRow.h"
#include "Quorvantis/ui/alarms/RuleStatusView.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

constexpr int voltageL1 = 19000;  // Spannung L-N L1, V
constexpr int powerSum = 19026;   // Wirkleistung Σ, W
constexpr int outsideTable = 4711;

AlarmRule rule(int address, double threshold, AlarmSeverity severity = AlarmSeverity::alarm, bool enabled = true) {
    AlarmRule r;
    r.address = address;
    r.threshold = threshold;
    r.severity = severity;
    r.enabled = enabled;
    r.delay = 5;
    return r;
}

class AlarmStatusViews : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::unique_ptr<AlarmEngine> engine;
    QWidget host;

    AlarmStatusViews() {
        clientMode.emplace(false);
        AlarmEngine::silent = true;
        engine = std::make_unique<AlarmEngine>(UUIDText::random(), "Verteiler A");
        host.setLayout(new QHBoxLayout);
    }
    ~AlarmStatusViews() override {
        AlarmEngine::silent = false;
        clientMode.reset();
    }

    // The engine as a server would publish it.
    void publish(std::vector<AlarmRule> rules, std::map<std::string, AlarmRuleState> states, bool commLost = false) {
        AlarmRemoteState state;
        state.config.rules = std::move(rules);
        state.states = std::move(states);
        state.commLost = commLost;
        engine->applyRemote(state);
    }
    static AlarmRuleState active() { return {true, std::nullopt, std::nullopt}; }
    AlarmRuleState pending() const { return {false, fake.now(), std::nullopt}; }
};

// MARK: Rule status

struct StatusCase {
    const char* name;
    bool enabled;
    std::optional<AlarmRuleState> state;
    AlarmSeverity severity;
    RuleStatus expected;
};

TEST_F(AlarmStatusViews, RuleStatusShowsTheFirstMatchingOfFourStates) {
    const Clock::WallTime since = fake.now();
    const StatusCase cases[] = {
        {"disabled wins over an active state", false, AlarmRuleState{true, std::nullopt, std::nullopt},
         AlarmSeverity::alarm, {"Aus", "", AlarmTint::tertiary, false}},
        {"active alarm", true, AlarmRuleState{true, std::nullopt, std::nullopt}, AlarmSeverity::alarm,
         {"Aktiv", "bell.fill", AlarmTint::red, true}},
        {"active warning", true, AlarmRuleState{true, std::nullopt, std::nullopt}, AlarmSeverity::warning,
         {"Aktiv", "bell.fill", AlarmTint::orange, true}},
        {"active wins over pending", true, AlarmRuleState{true, since, std::nullopt}, AlarmSeverity::alarm,
         {"Aktiv", "bell.fill", AlarmTint::red, true}},
        {"pending", true, AlarmRuleState{false, since, std::nullopt}, AlarmSeverity::alarm,
         {"Verzög.", "hourglass", AlarmTint::orange, false}},
        {"no state entry", true, std::nullopt, AlarmSeverity::alarm, {"OK", "checkmark.circle", AlarmTint::green, false}},
        {"inactive state", true, AlarmRuleState{}, AlarmSeverity::warning,
         {"OK", "checkmark.circle", AlarmTint::green, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AlarmRule r = rule(voltageL1, 253, c.severity, c.enabled);
        std::map<std::string, AlarmRuleState> states;
        if (c.state) states[r.id] = *c.state;
        publish({r}, states);
        EXPECT_EQ(RuleStatus::of(r, *engine), c.expected);

        RuleStatusView view(r, *engine, &host);
        EXPECT_EQ(view.label()->text().toStdString(), c.expected.text);
        EXPECT_EQ(view.label()->property("symbol").toString().toStdString(), c.expected.symbol);
        EXPECT_EQ(view.label()->property("tint").toString().toStdString(), tintName(c.expected.tint));
        EXPECT_EQ(view.label()->font().weight() == QFont::DemiBold, c.expected.semibold);
    }
}

TEST_F(AlarmStatusViews, RuleStatusFollowsTheEngineThroughDelayAndClear) {
    AlarmRule r = rule(voltageL1, 253);
    r.hysteresis = 2;
    engine->upsert(r);
    RuleStatusView view(r, *engine, &host);
    EXPECT_EQ(view.label()->text(), "OK");

    engine->evaluate({{voltageL1, 260}}, fake.now());
    EXPECT_EQ(view.label()->text(), "Verzög.");
    fake.advance(std::chrono::seconds(5));
    engine->evaluate({{voltageL1, 260}}, fake.now());
    EXPECT_EQ(view.label()->text(), "Aktiv");
    EXPECT_EQ(view.label()->property("tint").toString(), "red");

    // Inside the hysteresis the alarm stays; below it the clear waits out the delay again.
    engine->evaluate({{voltageL1, 252}}, fake.now());
    EXPECT_EQ(view.label()->text(), "Aktiv");
    engine->evaluate({{voltageL1, 250}}, fake.now());
    EXPECT_EQ(view.label()->text(), "Aktiv");
    fake.advance(std::chrono::seconds(5));
    engine->evaluate({{voltageL1, 250}}, fake.now());
    EXPECT_EQ(view.label()->text(), "OK");
}

TEST_F(AlarmStatusViews, ViewsOfOneEngineAllFollowItAndKeepItsOwnCallback) {
    int ownCalls = 0;
    engine->onChange = [&] { ++ownCalls; };
    const AlarmRule r = rule(voltageL1, 253);
    engine->upsert(r);
    ownCalls = 0;
    auto first = std::make_unique<RuleStatusView>(r, *engine, &host);
    RuleStatusView second(r, *engine, &host);
    AlarmBanner banner(*engine, {}, &host);

    publish({r}, {{r.id, active()}});
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(first->label()->text(), "Aktiv");
    EXPECT_EQ(second.label()->text(), "Aktiv");
    EXPECT_TRUE(banner.isUp());

    first.reset();  // a view that is gone is no longer called
    publish({r}, {});
    EXPECT_EQ(ownCalls, 2);
    EXPECT_EQ(second.label()->text(), "OK");
    EXPECT_FALSE(banner.isUp());
}

// MARK: Event row

struct EventCase {
    const char* name;
    AlarmEvent::Kind kind;
    AlarmSeverity severity;
    bool acknowledged;
    const char* icon;
    AlarmTint tint;
    bool offersAcknowledge;  // also: the text is semibold
};

TEST_F(AlarmStatusViews, EventRowShowsSymbolColourWeightAndButtonByKind) {
    using K = AlarmEvent::Kind;
    const EventCase cases[] = {
        {"raised alarm", K::raised, AlarmSeverity::alarm, false, "exclamationmark.octagon.fill", AlarmTint::red, true},
        {"raised warning", K::raised, AlarmSeverity::warning, false, "exclamationmark.triangle.fill", AlarmTint::orange,
         true},
        {"acknowledged raise", K::raised, AlarmSeverity::alarm, true, "exclamationmark.octagon.fill", AlarmTint::red,
         false},
        {"cleared, flag off", K::cleared, AlarmSeverity::alarm, false, "checkmark.circle.fill", AlarmTint::green, false},
        {"cleared warning", K::cleared, AlarmSeverity::warning, true, "checkmark.circle.fill", AlarmTint::green, false},
        {"communication lost", K::commLost, AlarmSeverity::alarm, false, "wifi.exclamationmark", AlarmTint::red, true},
        {"acknowledged communication loss", K::commLost, AlarmSeverity::alarm, true, "wifi.exclamationmark",
         AlarmTint::red, false},
        {"restored, flag off", K::commRestored, AlarmSeverity::warning, false, "wifi", AlarmTint::green, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmEvent event;
        event.kind = c.kind;
        event.severity = c.severity;
        event.acknowledged = c.acknowledged;
        event.text = "Spannung L-N L1 > 253,0 V – aktuell 260,0 V";
        event.date = fake.now();
        EXPECT_EQ(EventRow::icon(event), c.icon);
        EXPECT_EQ(EventRow::color(event), c.tint);

        EventRow row(event, {}, &host);
        EXPECT_EQ(row.symbolLabel()->property("symbol").toString().toStdString(), c.icon);
        EXPECT_EQ(row.symbolLabel()->property("tint").toString().toStdString(), tintName(c.tint));
        EXPECT_EQ(row.textLabel()->text().toStdString(), event.text);
        EXPECT_EQ(!row.acknowledgeButton()->isHidden(), c.offersAcknowledge);
        EXPECT_EQ(row.textLabel()->font().weight() == QFont::DemiBold, c.offersAcknowledge);
    }
}

TEST_F(AlarmStatusViews, EventRowRunsItsActionAndLosesButtonAndBoldOnceAcknowledged) {
    AlarmEvent event;
    event.kind = AlarmEvent::Kind::raised;
    event.text = "Wirkleistung Σ > 50,00 kW";
    int acknowledged = 0;
    EventRow row(event, [&] { ++acknowledged; }, &host);
    ASSERT_FALSE(row.acknowledgeButton()->isHidden());
    EXPECT_EQ(row.acknowledgeButton()->text(), "Quittieren");
    row.acknowledgeButton()->click();
    EXPECT_EQ(acknowledged, 1);

    event.acknowledged = true;
    row.setEvent(event);
    EXPECT_TRUE(row.acknowledgeButton()->isHidden());
    EXPECT_NE(row.textLabel()->font().weight(), QFont::DemiBold);
}

TEST_F(AlarmStatusViews, EventRowWritesNumericDateAndTimeWithSeconds) {
    AlarmEvent event;
    event.date = fake.now() + std::chrono::seconds(3 * 3600 + 4 * 60 + 5);
    EventRow row(event, {}, &host);
    const QString text = row.dateLabel()->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}, \\d{2}:04:05$")).match(text).hasMatch())
        << text.toStdString();
}

// MARK: Banner

struct BannerTextCase {
    const char* name;
    std::vector<AlarmRule> active;
    bool commLost;
    const char* expected;
};

TEST_F(AlarmStatusViews, BannerTextCountsAndNamesTheActiveAlarms) {
    AlarmRule below = rule(voltageL1, 207);
    below.condition = AlarmCondition::below;
    AlarmRule power = rule(powerSum, 50000);
    power.displayScale = 1000;  // the banner writes the stored base value in the formatter's own prefix
    const BannerTextCase cases[] = {
        {"communication loss alone", {}, true, "1 aktiver Alarm: Kommunikationsausfall"},
        {"one rule", {rule(voltageL1, 253)}, false, "1 aktiver Alarm: Spannung L-N L1 > 253,0 V"},
        {"loss first, then the rules in order", {below, power}, true,
         "3 aktive Alarme: Kommunikationsausfall · Spannung L-N L1 < 207,0 V · Wirkleistung Σ > 50,00 kW"},
        {"address outside the table", {rule(outsideTable, 1)}, false, "1 aktiver Alarm: Register 4711"},
        {"two rules", {power, below}, false, "2 aktive Alarme: Wirkleistung Σ > 50,00 kW · Spannung L-N L1 < 207,0 V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlarmBanner::bannerText(c.active, c.commLost), c.expected);
    }
}

struct BannerCase {
    const char* name;
    std::vector<std::pair<AlarmRule, std::optional<AlarmRuleState>>> rules;
    bool commLost;
    bool shown;
    AlarmTint tint;
    const char* text;
};

TEST_F(AlarmStatusViews, BannerShowsOnlyWithActiveAlarmsInTheColourOfTheWorst) {
    const AlarmRuleState on{true, std::nullopt, std::nullopt};
    const AlarmRuleState waiting{false, fake.now(), std::nullopt};
    const AlarmRule warning = rule(voltageL1, 253, AlarmSeverity::warning);
    const AlarmRule alarm = rule(powerSum, 50000, AlarmSeverity::alarm);
    const AlarmRule disabled = rule(voltageL1, 240, AlarmSeverity::alarm, false);
    const BannerCase cases[] = {
        {"nothing active", {{warning, std::nullopt}, {alarm, waiting}}, false, false, AlarmTint::orange, ""},
        {"a disabled rule is never counted", {{disabled, on}}, false, false, AlarmTint::orange, ""},
        {"warning alone is orange", {{warning, on}, {alarm, std::nullopt}}, false, true, AlarmTint::orange,
         "1 aktiver Alarm: Spannung L-N L1 > 253,0 V"},
        {"one alarm makes it red", {{warning, on}, {alarm, on}}, false, true, AlarmTint::red,
         "2 aktive Alarme: Spannung L-N L1 > 253,0 V · Wirkleistung Σ > 50,00 kW"},
        {"communication loss is red", {{disabled, on}}, true, true, AlarmTint::red,
         "1 aktiver Alarm: Kommunikationsausfall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AlarmRule> rules;
        std::map<std::string, AlarmRuleState> states;
        for (const auto& [r, state] : c.rules) {
            rules.push_back(r);
            if (state) states[r.id] = *state;
        }
        publish(rules, states, c.commLost);
        AlarmBanner banner(*engine, {}, &host);
        host.layout()->addWidget(&banner);
        EXPECT_EQ(banner.isUp(), c.shown);
        EXPECT_EQ(banner.isHidden(), !c.shown);  // hidden: no empty strip in the layout
        EXPECT_EQ(banner.text().toStdString(), c.text);
        if (c.shown) {
            EXPECT_EQ(banner.shownTint(), c.tint);
            EXPECT_EQ(banner.property("tint").toString().toStdString(), tintName(c.tint));
        }
        host.layout()->removeWidget(&banner);
    }
}

TEST_F(AlarmStatusViews, BannerFollowsTheEngineAndItsButtonRunsTheAction) {
    const AlarmRule r = rule(voltageL1, 253);
    engine->upsert(r);
    int shows = 0;
    AlarmBanner banner(*engine, [&] { ++shows; }, &host);
    EXPECT_FALSE(banner.isUp());

    engine->communicationFailed(fake.now());
    fake.advance(std::chrono::seconds(11));
    engine->communicationFailed(fake.now());
    ASSERT_TRUE(engine->commLost());
    EXPECT_TRUE(banner.isUp());
    EXPECT_EQ(banner.text(), "1 aktiver Alarm: Kommunikationsausfall");

    banner.showButton()->click();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(banner.showButton()->text(), "Anzeigen");

    engine->evaluate({{voltageL1, 230}}, fake.now());  // communication is back, nothing above the limit
    EXPECT_FALSE(banner.isUp());
}

TEST_F(AlarmStatusViews, LongBannerTextStaysOnOneLineCutOffAtTheEnd) {
    std::vector<AlarmRule> rules;
    std::map<std::string, AlarmRuleState> states;
    for (int i = 0; i < 12; ++i) {
        rules.push_back(rule(voltageL1 + 2 * (i % 3), 240 + i));
        states[rules.back().id] = active();
    }
    publish(rules, states);
    AlarmBanner banner(*engine, {}, &host);
    host.layout()->addWidget(&banner);
    host.resize(400, 60);
    host.show();
    QApplication::processEvents();
    const QString shown = banner.textLabel()->text();
    EXPECT_TRUE(banner.text().startsWith("12 aktive Alarme: "));
    EXPECT_FALSE(banner.textLabel()->wordWrap());
    EXPECT_LT(shown.size(), banner.text().size());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(banner.width(), 400);
    host.layout()->removeWidget(&banner);
}

}  // namespace
}  // namespace qv
