// The rules of the power overview, its cards and the connector views: bar scales and colours,
// levels, texts and the key-figure tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/power/PowerOverviewRules.h"

namespace qv {
namespace {

using Tint = PowerCardRules::Tint;

TEST(PowerCardBars, FillAndColourAtTheSteps) {
    struct Case {
        double current, scale;
        bool neutral;
        double fraction;
        Tint tint;
    } cases[] = {
        {0, 100, false, 0, Tint::accent},       {75, 100, false, 0.75, Tint::accent},
        {75, 100, true, 0.75, Tint::purple},     {75.1, 100, false, 0.751, Tint::orange},
        {90, 100, false, 0.9, Tint::orange},     {90.1, 100, true, 0.901, Tint::red},
        {100, 100, false, 1, Tint::red},         {150, 100, false, 1, Tint::red},
        {5, 0, false, 1, Tint::red},  // no scale: full and red rather than a division by zero
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PowerCardRules::phaseFraction(c.current, c.scale), c.fraction) << c.current;
        EXPECT_EQ(PowerCardRules::phaseTint(c.current, c.scale, c.neutral), c.tint) << c.current;
    }
}

TEST(PowerCardBars, ScaleFromRatingOrCurrents) {
    EXPECT_DOUBLE_EQ(PowerCardRules::meterScale(std::nullopt, {10, 12, 11, 2}), 32);
    EXPECT_DOUBLE_EQ(PowerCardRules::meterScale(std::nullopt, {40, 12, 11, 2}), 48);
    EXPECT_DOUBLE_EQ(PowerCardRules::meterScale(63, {40, 12, 11, 2}), 63);
    EXPECT_DOUBLE_EQ(PowerCardRules::meterScale(std::nullopt, {}), 32);
    EXPECT_DOUBLE_EQ(PowerCardRules::rackScale(std::nullopt), 400);
    EXPECT_DOUBLE_EQ(PowerCardRules::rackScale(125), 125);
}

TEST(PowerCardMeter, BadgeLevelAndLines) {
    struct Case {
        ConnectionKind kind;
        const char* host;
        bool sim;
    } hosts[] = {{ConnectionKind::demo, "10.0.0.1", true},
                 {ConnectionKind::tcp, "127.0.0.1", true},
                 {ConnectionKind::tcp, "localhost", false},
                 {ConnectionKind::tcp, "127.0.0.10", false}};
    for (const auto& c : hosts) {
        Device device;
        device.kind = c.kind;
        device.host = c.host;
        EXPECT_EQ(PowerCardRules::meterIsSimulated(device), c.sim) << c.host;
    }
    EXPECT_EQ(PowerCardRules::meterLevel(MeterStatus::online(), 2), StatusLevel::bad);
    EXPECT_EQ(PowerCardRules::meterLevel(MeterStatus::online(), 0), StatusLevel::ok);
    EXPECT_EQ(PowerCardRules::meterLevel(MeterStatus::idle(), 2), std::nullopt);
    EXPECT_EQ(PowerCardRules::meterStatusLine(MeterStatus::idle()), "getrennt");
    EXPECT_EQ(PowerCardRules::meterStatusLine(MeterStatus::connecting()), "connecting");
    EXPECT_EQ(PowerCardRules::meterStatusLine(MeterStatus::error("Zeitüberschreitung")), "error(\"Zeitüberschreitung\")");
}

// The numbers and counts on a meter's card: German decimal commas, the singular for one alarm.
TEST(PowerCardMeter, CardTextsInGermanForm) {
    struct Case {
        const char* label;
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"voltages and frequency", PowerCardRules::voltageLine(230.4, 231, 0, 49.996), "230/231/0 V · 50,00 Hz"},
        {"frequency below 50", PowerCardRules::voltageLine(229.5, 230.5, 231.49, 49.87), "230/230/231 V · 49,87 Hz"},
        {"missing values", PowerCardRules::voltageLine(0, 0, 0, 0), "0/0/0 V · 0,00 Hz"},
        {"phase current", PowerCardRules::phaseAmpsText(13.74), "13,7 A"},
        {"whole phase current", PowerCardRules::phaseAmpsText(8), "8,0 A"},
        {"large phase current", PowerCardRules::phaseAmpsText(1250.06), "1.250,1 A"},
        {"no alarm", PowerCardRules::alarmLine(0), ""},
        {"one alarm", PowerCardRules::alarmLine(1), "1 aktiver Alarm"},
        {"two alarms", PowerCardRules::alarmLine(2), "2 aktive Alarme"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(PowerCardBoard, AgeProblemsAndLevel) {
    EXPECT_EQ(PowerCardRules::rackLevel(9.9, 0), StatusLevel::ok);
    EXPECT_EQ(PowerCardRules::rackLevel(9.9, 1), StatusLevel::warn);
    EXPECT_EQ(PowerCardRules::rackLevel(10, 0), StatusLevel::bad);
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    EXPECT_EQ(PowerCardRules::shownProblems(five), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(PowerCardRules::moreProblemsLine(5), "+ 2 weitere");
    EXPECT_EQ(PowerCardRules::moreProblemsLine(3), "");
    EXPECT_EQ(PowerCardRules::shownProblems({"a"}).size(), 1u);
}

TEST(PowerCardUPS, SourceAndValues) {
    UPSStatus battery;
    battery.source = UPSStatus::Source::battery;
    battery.charge = 87.9;
    battery.runtimeMinutes = 41.2;
    battery.load = {12, 23.7, 5};
    EXPECT_EQ(PowerCardRules::upsLevel(battery), StatusLevel::bad);
    EXPECT_EQ(PowerCardRules::upsSourceText(battery), "AKKU");
    EXPECT_EQ(PowerCardRules::upsValues(battery), (std::vector<std::string>{"87 %", "41 min", "Last 23 %"}));
    UPSStatus bypass;
    bypass.source = UPSStatus::Source::bypass;
    bypass.charge = std::nan("");
    EXPECT_EQ(PowerCardRules::upsLevel(bypass), StatusLevel::ok);
    EXPECT_EQ(PowerCardRules::upsSourceText(bypass), "Netz");
    EXPECT_TRUE(PowerCardRules::upsValues(bypass).empty());  // a charge that is no number is left out
    EXPECT_EQ(PowerCardRules::frameTint(StatusLevel::bad), Tint::red);
    EXPECT_EQ(PowerCardRules::frameTint(StatusLevel::warn), Tint::orange);
    EXPECT_EQ(PowerCardRules::frameTint(StatusLevel::ok), Tint::clear);
    EXPECT_EQ(PowerCardRules::frameTint(std::nullopt), Tint::clear);
}

TEST(ConnectorLoadBar, PercentAndColour) {
    struct Case {
        std::optional<PowerReading> reading;
        double rating;
        std::string text;
        Tint tint;
    } cases[] = {
        {PowerReading{std::nullopt, {10, 62, 5}, false}, 63, "98 %", Tint::orange},
        {PowerReading{std::nullopt, {63, 62, 5}, false}, 63, "100 %", Tint::red},
        {PowerReading{std::nullopt, {70, 62, 5}, false}, 63, "111 %", Tint::red},
        {PowerReading{std::nullopt, {50.4, 0, 0}, false}, 63, "80 %", Tint::orange},
        {PowerReading{std::nullopt, {}, false}, 63, "0 %", Tint::green},
        {std::nullopt, 63, "0 %", Tint::green},
    };
    for (const auto& c : cases) {
        const double percent = ConnectorLoad::percent(c.reading, c.rating);
        EXPECT_EQ(ConnectorLoad::percentText(percent), c.text);
        EXPECT_EQ(ConnectorLoad::tint(percent), c.tint) << c.text;
    }
}

TEST(PowerOverviewTotals, PowerAndCurrentsAddUp) {
    const PowerReading a{3000, {10, 20, 30}, false}, b{std::nullopt, {1, 2, 3}, true};
    EXPECT_EQ(PowerOverviewRules::total({a, b}), (PowerReading{3000, {11, 22, 33}, true}));
    EXPECT_EQ(PowerOverviewRules::total({b, a}), (PowerReading{3000, {11, 22, 33}, true}));
    EXPECT_EQ(PowerOverviewRules::total({b, b}).watts, std::nullopt);
    EXPECT_EQ(PowerOverviewRules::total({std::nullopt}), (PowerReading{std::nullopt, {0, 0, 0}, false}));
}

TEST(PowerOverviewTiles, NoSourcesAndMixedSources) {
    using Tile = PowerOverviewRules::Tile;
    PowerOverviewRules::Inputs none;
    none.meterTotal = PowerOverviewRules::total({});
    none.boardTotal = none.meterTotal;
    const auto empty = PowerOverviewRules::tiles(none, PowerUnitMode::kw);
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(empty[0].value, "–");
    EXPECT_EQ(empty[0].caption.rfind("0 von 0 online · ", 0), 0u);
    EXPECT_EQ(empty[1], (Tile{"Verteiler (Tovrelindax)", "bolt.horizontal.circle", std::nullopt, "–", "keiner gefunden"}));
    EXPECT_EQ(empty[2], (Tile{"Meldungen", "bell", StatusLevel::ok, "0", ""}));
    EXPECT_EQ(empty[3], (Tile{"USV", "minus.plus.batteryblock", std::nullopt, "–", "keine"}));

    PowerOverviewRules::Inputs mixed;
    mixed.meters = 2;
    mixed.onlineMeters = 1;
    mixed.meterTotal = PowerReading{std::nullopt, {60, 62, 58}, false};
    mixed.boards = 1;
    mixed.boardTotal = PowerOverviewRules::total({});
    mixed.boardIssues = 1;  // the one board is stale
    mixed.activeAlarms = 2;
    mixed.anyMeterAlarm = true;
    mixed.ups = 3;
    mixed.upsOnBattery = 1;
    const auto shown = PowerOverviewRules::tiles(mixed, PowerUnitMode::kw);
    EXPECT_EQ(shown[0].value, "62 A");
    EXPECT_EQ(shown[0].caption, "1 von 2 online · max. 62 A je Phase");
    EXPECT_EQ(shown[1].value, "–");
    EXPECT_EQ(shown[1].caption.rfind("0/1 online · ", 0), 0u);
    EXPECT_EQ(shown[1].level, StatusLevel::warn);
    EXPECT_EQ(shown[2], (Tile{"Meldungen", "bell", StatusLevel::bad, "3", ""}));
    EXPECT_EQ(shown[3], (Tile{"USV", "minus.plus.batteryblock", StatusLevel::bad, "2 / 3", "am Netz"}));
}


// The tile "Meldungen" counts every open alarm of the power area: the meters' own rules and
// communication losses, the board issues, and the problems of the built-in power alarms and the
// connector load watch. One open alarm of any kind turns its dot red.
TEST(PowerOverviewTiles, MessagesCountEveryOpenPowerAlarm) {
    struct Case {
        const char* text;
        int activeAlarms, boardIssues, powerProblems;
        const char* value;
        StatusLevel level;
    };
    const Case cases[] = {
        {"nothing open", 0, 0, 0, "0", StatusLevel::ok},
        {"a meter rule", 1, 0, 0, "1", StatusLevel::bad},
        {"a stale board", 0, 1, 0, "1", StatusLevel::bad},
        {"an overload alone", 0, 0, 1, "1", StatusLevel::bad},
        {"all three kinds", 2, 1, 3, "6", StatusLevel::bad},
    };
    for (const auto& c : cases) {
        PowerOverviewRules::Inputs in;
        in.meterTotal = PowerOverviewRules::total({});
        in.boardTotal = in.meterTotal;
        in.activeAlarms = c.activeAlarms;
        in.anyMeterAlarm = c.activeAlarms > 0;
        in.boards = c.boardIssues;
        in.boardIssues = c.boardIssues;
        in.powerProblems = c.powerProblems;
        const auto tile = PowerOverviewRules::tiles(in, PowerUnitMode::kw).at(2);
        EXPECT_EQ(tile.title, "Meldungen") << c.text;
        EXPECT_EQ(tile.value, c.value) << c.text;
        EXPECT_EQ(tile.level, c.level) << c.text;
    }
}

TEST(PowerOverviewTiles, MessagesCountThePowerKeysOfTheHealthEngine) {
    const std::pair<const char*, bool> cases[] = {
        {"load/meter:8A0C6F3E-1D2B-4C5A-9E7F-0123456789AB", true},
        {"load/rack:00:11:22:33:44:55", true},
        {"messung/8A0C6F3E-1D2B-4C5A-9E7F-0123456789AB/spannung", true},
        {"strom/00:11:22:33:44:55/offline", false},  // counted as a board issue already
        {"ups/1234/battery", false},
        {"ping/1234", false},
        {"xload/meter:1", false},
    };
    for (const auto& [key, counted] : cases) EXPECT_EQ(PowerOverviewRules::countsAsPowerProblem(key), counted) << key;
}

}  // namespace
}  // namespace qv
