// The board page's rules: selection, the list row, the detail's header and reachability lines, the
// badge row and the channel header.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/powerboards/TovrelindaxViewRules.h"

namespace qv {
namespace {

namespace R = TovrelindaxViewRules;
using Tint = TovrelindaxViewTint;
using State = TovrelindaxStore::RackState;

State board(const std::string& mac, const std::string& name) {
    State state;
    state.rack.mac = mac;
    state.rack.name = name;
    return state;
}

Tovrelindax::Named breaker(Tovrelindax::Status status) {
    Tovrelindax::Named named;
    named.monitoring.enabled = true;
    named.monitoring.status = status;
    return named;
}

TEST(TovrelindaxViewPage, EmptyStateFollowsTheMonitor) {
    EXPECT_EQ(R::emptyText(false), "Netzwerküberwachung starten – die Suche läuft mit ihr.");
    EXPECT_EQ(R::emptyText(true),
              "Die App sucht jede Sekunde per IPv6 auf allen Adaptern (wie Brastoke). Verteiler mit dem Show-Netz "
              "verbinden – DHCP ist nicht nötig, die Suche läuft über IPv6-Link-Local.");
    EXPECT_STREQ(R::startButton, "Überwachung starten");
    EXPECT_STREQ(R::title, "Stromverteiler (Tovrelindax)");
}

TEST(TovrelindaxViewPage, SelectionAndDetailBoard) {
    const std::vector<State> racks{board("aa", "A-Rack"), board("bb", "B-Rack")};
    const std::vector<State> none;
    struct Case {
        const std::vector<State>* racks;
        std::string stored;
        std::optional<std::string> selection;
        std::string detail;  // empty: none
    } cases[] = {
        {&racks, "", "aa", "aa"},         // empty setting: the first row
        {&racks, "bb", "bb", "bb"},       // the stored board
        {&racks, "gone", "gone", "aa"},   // stale setting: no row highlighted, the first detailed
        {&none, "", std::nullopt, ""},
        {&none, "gone", "gone", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R::selection(*c.racks, c.stored), c.selection) << c.stored;
        const auto* shown = R::detailRack(*c.racks, c.stored);
        EXPECT_EQ(shown ? shown->rack.mac : std::string(), c.detail) << c.stored;
    }
}

TEST(TovrelindaxViewRow, DotColourAtTheFreshnessEdge) {
    const auto now = Clock::WallTime{} + fromSeconds(1'000'000);
    struct Case {
        double age;
        std::size_t problems;
        Tint tint;
    } cases[] = {
        {0, 0, Tint::green}, {9.9, 0, Tint::green}, {9.9, 1, Tint::orange},
        {10.0, 1, Tint::red}, {10.0, 0, Tint::red}, {400, 3, Tint::red},
    };
    for (const auto& c : cases) {
        Tovrelindax::Rack rack;
        rack.lastSeen = now - fromSeconds(c.age);
        EXPECT_EQ(R::rowTint(R::isFresh(rack, now), c.problems), c.tint) << c.age << " " << c.problems;
    }
}

TEST(TovrelindaxViewRow, TextLines) {
    struct Case {
        std::vector<double> currents;
        std::optional<std::string> text;
    } currents[] = {
        {{12.4, 10.6, 11.6}, "12 / 11 / 12 A"},
        {{12.4, 10.6}, std::nullopt},
        {{1, 2, 3, 4}, "1 / 2 / 3 A"},
        {{}, std::nullopt},
    };
    for (const auto& c : currents) {
        Tovrelindax::Rack rack;
        rack.currents = c.currents;
        EXPECT_EQ(R::rowCurrents(rack), c.text) << c.currents.size();
    }
    EXPECT_EQ(R::problemCount(0), std::nullopt);
    EXPECT_EQ(R::problemCount(1), "1 Meldung");
    EXPECT_EQ(R::problemCount(2), "2 Meldungen");

    Tovrelindax::Rack rack;
    EXPECT_EQ(R::rowAddress(rack), "");
    rack.ipv4 = "10.0.0.5";
    EXPECT_EQ(R::rowAddress(rack), "10.0.0.5");
    rack.location = "Bühne";
    EXPECT_EQ(R::rowAddress(rack), "Bühne · 10.0.0.5");
}

TEST(TovrelindaxViewDetail, HeaderAndReachability) {
    Tovrelindax::Rack rack;
    rack.mac = "001a2b3c4d5e";
    rack.location = "FOH";
    rack.group = "Licht";
    rack.ipv4 = "10.0.0.5";
    rack.interfaceName = "eth0";
    rack.buildVersion = "3.2.1";
    EXPECT_EQ(R::detailSubtitle(rack), "FOH · Licht");
    EXPECT_EQ(R::addressLine(rack), "IPv4 10.0.0.5 · eth0");
    EXPECT_EQ(R::firmwareLine(rack), "FW 3.2.1 · MAC 001A2B3C4D5E");

    State state;
    EXPECT_EQ(R::reachability(state, true, "12:00:00"), std::nullopt);
    state.error = "Zeitüberschreitung";
    EXPECT_EQ(R::reachability(state, true, "12:00:00"),
              (R::Line{"Messwerte nicht lesbar: Zeitüberschreitung", "exclamationmark.triangle", Tint::orange}));
    // Stale: only the red line, the error text is no longer shown.
    EXPECT_EQ(R::reachability(state, false, "12:00:00"),
              (R::Line{"Nicht erreichbar – letzte Meldung 12:00:00", "wifi.slash", Tint::red}));
}

TEST(TovrelindaxViewBadges, BreakerStateWords) {
    using S = Tovrelindax::Status;
    struct Case {
        S status;
        std::string text;
        bool problem;
    } cases[] = {
        {S::notMonitored, "Not-Aus: OK", false}, {S::normal, "Not-Aus: OK", false},
        {S::under, "Not-Aus: unter Minimum", true}, {S::over, "Not-Aus: über Maximum", true},
        {S::hardOver, "Not-Aus: Überlast", true}, {S::notValid, "Not-Aus: ungültig", false},
        {S::critical, "Not-Aus: kritisch", true},
    };
    for (const auto& c : cases) {
        const auto named = breaker(c.status);
        const auto badge = R::badge("Not-Aus", &named, std::nullopt);
        EXPECT_EQ(badge.text, c.text);
        EXPECT_EQ(badge.problem, c.problem) << c.text;
        EXPECT_EQ(badge.tint, c.problem ? Tint::red : Tint::green) << c.text;
        EXPECT_EQ(badge.symbol, c.problem ? "exclamationmark.octagon.fill" : "checkmark.circle.fill") << c.text;
    }
    EXPECT_EQ(R::badge("X1 FI", nullptr, std::nullopt).text, "X1 FI: –");
    EXPECT_EQ(R::badge("X1 FI", nullptr, std::string("ein")).tint, Tint::green);
}

TEST(TovrelindaxViewBadges, RowFromTheBoard) {
    struct Case {
        std::optional<std::int64_t> mccb;
        std::optional<double> temperature;
        bool onMains;
        std::int64_t remaining;
        std::optional<std::int64_t> battery;
        std::vector<R::Chip> tail;  // from the main switch's badge on, without the other three badges
    } cases[] = {
        {1, 60.0, true, 0, std::nullopt,
         {{"Hauptschalter: ein", "checkmark.circle.fill", Tint::green, false},
          {"60 °C", "thermometer", Tint::secondary, false},
          {"Netz", "powerplug", Tint::secondary, false}}},
        {0, 60.4, false, 119, 30,
         {{"Hauptschalter: aus", "checkmark.circle.fill", Tint::green, false},
          {"60 °C", "thermometer", Tint::orange, false},
          {"Akku 1 min", "battery.25", Tint::orange, false},
          {"Akku 30 %", "battery.100", Tint::secondary, false}}},
        {std::nullopt, std::nullopt, false, 0, 29,
         {{"Hauptschalter: –", "checkmark.circle.fill", Tint::green, false},
          {"–", "thermometer", Tint::secondary, false},
          {"Akku 0 min", "battery.25", Tint::orange, false},
          {"Akku 29 %", "battery.100", Tint::orange, false}}},
        {1, 20.0, true, 0, 101,
         {{"Hauptschalter: ein", "checkmark.circle.fill", Tint::green, false},
          {"20 °C", "thermometer", Tint::secondary, false},
          {"Netz", "powerplug", Tint::secondary, false}}},
    };
    for (const auto& c : cases) {
        State state;
        state.rack.mccb = c.mccb;
        state.rack.temperature = c.temperature;
        state.rack.onMains = c.onMains;
        state.rack.remainingOnBattery = c.remaining;
        state.rack.batteryLevel = c.battery;
        auto row = R::badges(state);
        ASSERT_EQ(row.size(), c.tail.size() + 3);
        EXPECT_EQ(row[1].text, "Not-Aus: –");
        EXPECT_EQ(row[2].text, "N-Schutz: –");
        EXPECT_EQ(row[3].text, "X1 FI: –");
        row.erase(row.begin() + 1, row.begin() + 4);
        EXPECT_EQ(row, c.tail) << c.tail.back().text;
    }
    // A chip in grey shows its text in the text colour; a coloured one in its colour.
    EXPECT_EQ(R::chip("Netz", "powerplug", Tint::secondary).textTint(), Tint::primary);
    EXPECT_EQ(R::chip("Akku 0 min", "battery.25", Tint::orange).textTint(), Tint::orange);
}

TEST(TovrelindaxViewBadges, ReadingBreakersWinOverTheAnnouncedSwitch) {
    State state;
    state.rack.mccb = 1;
    state.data.emplace();
    state.data->breakers["MCCB"] = breaker(Tovrelindax::Status::critical);
    state.data->breakers["EmergencyStop"] = breaker(Tovrelindax::Status::normal);
    const auto row = R::badges(state);
    EXPECT_EQ(row[0].text, "Hauptschalter: kritisch");
    EXPECT_TRUE(row[0].problem);
    EXPECT_EQ(row[1].text, "Not-Aus: OK");
}

TEST(TovrelindaxViewDetail, ChannelHeader) {
    Tovrelindax::MonitoringData data;
    for (const auto& value : {std::optional<double>(1.3), std::optional<double>(), std::optional<double>(2.0)}) {
        Tovrelindax::Channel channel;
        channel.current.value = value;
        data.channels.push_back(channel);
    }
    EXPECT_EQ(R::channelCount(data), "3 Kanäle");
    EXPECT_EQ(R::channelSum(data), "Σ 3.3 A");
    EXPECT_EQ(R::channelSum(Tovrelindax::MonitoringData{}), "Σ 0.0 A");
}

}  // namespace
}  // namespace qv
