// The board's input and channel rules: supply capacity, phase bars and table, chart points, the
// channel cards by module and connector, the filter, tiles and the channel sheet's rows.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "support/BoardReadings.h"

namespace qv {
namespace {

namespace C = TovrelindaxViewChannelRules;
using Tint = TovrelindaxViewTint;
using S = Tovrelindax::Status;

Tovrelindax::Channel channel(std::int64_t number, std::optional<double> amps = std::nullopt) {
    Tovrelindax::Channel c;
    c.number = number;
    c.name = "K" + std::to_string(number);
    c.current.value = amps;
    return c;
}

Tovrelindax::OutputModule module(std::int64_t number, const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& connectors) {
    Tovrelindax::OutputModule m;
    m.number = number;
    m.name = name;
    for (const auto& [connector, type] : connectors) m.connectors.push_back({connector, 0, type, {}});
    return m;
}

std::vector<std::int64_t> numbers(const std::vector<Tovrelindax::Channel>& channels) {
    std::vector<std::int64_t> out;
    for (const auto& c : channels) out.push_back(c.number);
    return out;
}

TEST(TovrelindaxViewInput, CapacityBarsAndFallback) {
    struct Case {
        std::map<std::string, double> inputs;
        double capacity;
    } capacities[] = {
        {{}, 400}, {{{"SourceCapacity", 0}, {"InputCapacity", 63}}, 63},
        {{{"SourceCapacity", 125}, {"InputCapacity", 63}}, 125}, {{{"InputCapacity", -1}}, 400},
    };
    for (const auto& c : capacities) EXPECT_DOUBLE_EQ(C::capacity(test::boardReading(c.inputs)), c.capacity);
    EXPECT_DOUBLE_EQ(C::capacity(std::nullopt), 400);

    struct Bar {
        double amps;
        double fraction;
        Tint tint;
    } bars[] = {{10, 10.0 / 63, Tint::accent}, {50, 50.0 / 63, Tint::orange}, {57, 57.0 / 63, Tint::red},
                {63, 1, Tint::red}, {80, 1, Tint::red}};
    for (const auto& b : bars) {
        TovrelindaxStore::RackState state;
        state.data = test::boardReading({{"InputCapacity", 63}, {"L1_Current", b.amps}});
        const auto rows = C::phaseRows(state);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_DOUBLE_EQ(rows[0].fraction, b.fraction) << b.amps;
        EXPECT_EQ(rows[0].tint, b.tint) << b.amps;
        EXPECT_EQ(rows[3].tint, Tint::purple);  // the neutral row, empty
    }

    // No reading: the announced currents; the N row is 0.0 A.
    TovrelindaxStore::RackState announced;
    announced.rack.currents = {12.4, 10.6, 11.6};
    const auto rows = C::phaseRows(announced);
    EXPECT_EQ(rows[0].text, "12.4 A");
    EXPECT_EQ(rows[3].label, "N");
    EXPECT_EQ(rows[3].text, "0.0 A");
    EXPECT_DOUBLE_EQ(rows[3].fraction, 0);
    EXPECT_EQ(rows[3].tint, Tint::purple);
}

TEST(TovrelindaxViewInput, TableRows) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    TovrelindaxStore::RackState announced;
    announced.rack.voltageLL = {400.4, 399.6, 401};
    announced.rack.frequency = 50.0;
    EXPECT_EQ(C::inputTable(announced), (Rows{{"Spannung L-N", "–"},
                                              {"Spannung L-L", "400 / 400 / 401 V"},
                                              {"Frequenz · PF", "50.00 Hz · –"},
                                              {"Quelle", "400 A"}}));

    TovrelindaxStore::RackState read;
    read.data = test::boardReading({{"L1_Voltage", 230.4}, {"L3_Voltage", 229}, {"InputLeakage", 0.004},
                                    {"InputCapacity", 63}});
    read.data->sourceName = "Netz A";
    read.rack.powerFactor = 0.954;
    EXPECT_EQ(C::inputTable(read), (Rows{{"Spannung L-N", "230 / 0 / 229 V"},
                                         {"Spannung L-L", "–"},
                                         {"Frequenz · PF", "– · 0.95"},
                                         {"Ableitstrom", "4 mA"},
                                         {"Quelle", "Netz A · 63 A"}}));
    read.data->inputs.erase("InputLeakage");
    read.data->sourceName.clear();
    const auto rows = C::inputTable(read);
    EXPECT_EQ(rows.size(), 4u);  // no "Ableitstrom" without that input
    EXPECT_EQ(rows.back().second, "63 A");
}

TEST(TovrelindaxViewInput, ChartPoints) {
    const auto t0 = Clock::WallTime{} + fromSeconds(1'700'000'000);
    std::vector<TovrelindaxStore::Sample> history{{t0, {1, 2, 3, 4}}};
    auto points = C::inputChartPoints(history);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_LT(points.size(), C::inputChartMinPoints);  // the placeholder
    EXPECT_EQ(points[3].s, "N");
    EXPECT_EQ(points[0].id(), "L11700000000");
    history.push_back({t0 + fromSeconds(1), {5, 6, 7, 8, 9}});  // a fifth value is not a series
    history.push_back({t0 + fromSeconds(2), {5}});
    points = C::inputChartPoints(history);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_GE(points.size(), C::inputChartMinPoints);
    EXPECT_EQ(points[8], (C::ChartPoint{t0 + fromSeconds(2), 5, "L1"}));
}

TEST(TovrelindaxViewChannels, GroupsByModuleAndConnector) {
    struct Case {
        const char* name;
        int channels;
        std::vector<Tovrelindax::OutputModule> modules;
        std::vector<std::pair<std::string, std::vector<std::int64_t>>> groups;
    } cases[] = {
        {"no modules", 3, {}, {{"Alle Kanäle", {1, 2, 3}}}},
        {"no modules, no channels", 0, {}, {{"Alle Kanäle", {}}}},
        {"modules, no channels", 0, {module(1, "M1", {{"X1", ""}})}, {}},
        {"12 channels, three connectors",
         12,
         {module(1, "Modul 1", {{"X1", ""}, {"X2", "Socapex"}, {"X3", ""}})},
         {{"Modul 1 · X1", {1, 2, 3, 4}}, {"Modul 1 · X2 (Socapex)", {5, 6, 7, 8}}, {"Modul 1 · X3", {9, 10, 11, 12}}}},
        {"30 channels, two modules",
         30,
         {module(2, "B", {{"X1", ""}}), module(1, "A", {{"X1", ""}})},
         {{"A · X1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
          {"B · X1", {25, 26, 27, 28, 29, 30}}}},
        {"10 channels, a module without connectors",
         10,
         {module(1, "A", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}}), module(2, "B", {})},
         {{"A · 1", {1}}, {"A · 2", {2}}, {"A · 3", {3}}, {"A · 4", {4}}, {"Weitere", {5, 6, 7, 8, 9, 10}}}},
        {"more connectors than channels",
         2,
         {module(1, "A", {{"1", ""}, {"2", ""}, {"3", ""}})},
         {{"A · 1", {1}}, {"A · 2", {2}}}},
    };
    for (const auto& c : cases) {
        Tovrelindax::MonitoringData data;
        for (int n = c.channels; n >= 1; --n) data.channels.push_back(channel(n));  // arrive in reverse
        data.modules = c.modules;
        const auto groups = C::groups(data);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].title, c.groups[i].first) << c.name;
            EXPECT_EQ(numbers(groups[i].channels), c.groups[i].second) << c.name;
        }
    }
}

TEST(TovrelindaxViewChannels, StateColourAndFilter) {
    auto off = channel(1, 3.0);
    off.breakerRemote.enabled = true;
    off.breakerRemote.value = 0;
    auto onNoValue = channel(2, 3.0);
    onNoValue.breakerRemote.enabled = true;
    auto over = channel(3, 20);
    over.current.status = S::over;
    auto hard = channel(4, 30);
    hard.current.status = S::hardOver;
    auto leaking = channel(5, 1);
    leaking.residualCurrent.status = S::critical;
    struct Case {
        Tovrelindax::Channel channel;
        Tint tint;
        bool conspicuous;
        std::string current;
        double background;
    } cases[] = {
        {off, Tint::red, true, "AUS", 0.18},
        {onNoValue, Tint::green, false, "3.00 A", 0.06},
        {over, Tint::orange, true, "20.00 A", 0.14},
        {hard, Tint::red, true, "30.00 A", 0.18},
        {leaking, Tint::orange, true, "1.00 A", 0.14},
        {channel(6, 0.04), Tint::secondary, false, "0.04 A", 0.06},
        {channel(7, 0.06), Tint::green, false, "0.06 A", 0.06},
        {channel(8), Tint::secondary, false, "0.00 A", 0.06},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C::stateTint(c.channel), c.tint) << c.channel.number;
        EXPECT_EQ(C::isConspicuous(c.channel), c.conspicuous) << c.channel.number;
        EXPECT_EQ(C::tileCurrent(c.channel), c.current) << c.channel.number;
        EXPECT_DOUBLE_EQ(C::tileBackgroundOpacity(c.channel), c.background) << c.channel.number;
        EXPECT_DOUBLE_EQ(C::tileOutlineOpacity(c.channel), c.tint == Tint::secondary ? 0.15 : 0.5);
    }

    const std::vector<C::ChannelGroup> all{{"A", {channel(10, 1), over}}, {"B", {channel(11, 1)}}};
    EXPECT_EQ(C::filtered(all, false), all);
    EXPECT_EQ(C::filtered(all, true), (std::vector<C::ChannelGroup>{{"A", {over}}}));
    EXPECT_TRUE(C::filtered({{"B", {channel(11, 1)}}}, true).empty());
}

TEST(TovrelindaxViewChannels, TileBarResidualAndTooltip) {
    auto c = channel(1, 8);
    EXPECT_DOUBLE_EQ(C::rating(c), 16);
    EXPECT_DOUBLE_EQ(C::tileFraction(c), 0.5);
    c.current.max = 32;
    EXPECT_DOUBLE_EQ(C::rating(c), 32);
    EXPECT_DOUBLE_EQ(C::tileFraction(c), 0.25);
    c.current.value = 40;
    EXPECT_DOUBLE_EQ(C::tileFraction(c), 1);
    c.current.status = S::over;
    EXPECT_EQ(C::tileTooltip(c), "K1 · über Maximum");

    struct Case {
        bool enabled;
        std::optional<double> value;
        std::optional<std::string> text;
    } residuals[] = {
        {false, 0.0, std::nullopt}, {false, std::nullopt, std::nullopt}, {true, std::nullopt, std::nullopt},
        {true, 0.0, "FI 0.0 mA"},   {false, 0.0042, "FI 4.2 mA"},
    };
    for (const auto& r : residuals) {
        auto t = channel(2, 1);
        t.residualCurrent.enabled = r.enabled;
        t.residualCurrent.value = r.value;
        EXPECT_EQ(C::tileResidual(t), r.text) << r.enabled;
    }
}

TEST(TovrelindaxViewChannelSheet, RowsBreakerAndRelay) {
    Tovrelindax::Monitoring current;
    current.enabled = true;
    current.value = 12.345;
    current.min = 0;
    current.max = 16;
    current.status = S::normal;
    EXPECT_EQ(C::row("Strom", current, "A", 2, 1),
              (C::MeasurementRow{"Strom", "12.35 A", "Überwachung 0.00 A … 16.00 A · normal", false}));
    Tovrelindax::Monitoring residual;
    residual.value = 0.0312;
    residual.status = S::over;
    EXPECT_EQ(C::row("Fehlerstrom", residual, "mA", 1, 1000),
              (C::MeasurementRow{"Fehlerstrom", "31.2 mA", "nicht überwacht", true}));
    EXPECT_EQ(C::row("Leistungsfaktor", Tovrelindax::Monitoring{}, "", 2, 1).value, "–");
    Tovrelindax::Monitoring pf;
    pf.value = 0.97;
    pf.enabled = true;
    EXPECT_EQ(C::row("Leistungsfaktor", pf, "", 2, 1).monitoring, "Überwachung – … – · nicht überwacht");

    auto c = channel(5, 1);
    c.name = "Dimmer";
    EXPECT_EQ(C::detailTitle(c), "Kanal 5 · Dimmer");
    const auto rows = C::detailRows(c);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].label, "Fehlerstrom");
    EXPECT_EQ(rows[3].label, "Leistungsfaktor");

    struct Case {
        bool enabled;
        std::optional<double> value;
        std::string breaker, relay;
    } states[] = {
        {false, 0.0, "–", "Relais: –"},
        {true, 0.0, "ausgelöst / aus", "Relais: aus"},
        {true, std::nullopt, "ein", "Relais: ein"},
        {true, 1.0, "ein", "Relais: ein"},
    };
    for (const auto& s : states) {
        c.breakerRemote.enabled = c.relay.enabled = s.enabled;
        c.breakerRemote.value = c.relay.value = s.value;
        EXPECT_EQ(C::breakerText(c), s.breaker);
        EXPECT_EQ(C::relayText(c), s.relay);
    }
}

TEST(TovrelindaxViewChannelSheet, ChartPointsAndRules) {
    const auto t0 = Clock::WallTime{} + fromSeconds(1'700'000'000);
    const std::vector<TovrelindaxStore::Sample> history{{t0, {1.5, 12}}, {t0 + fromSeconds(1), {}}};
    EXPECT_EQ(C::channelPoints(history, 0), (std::vector<C::Point>{{t0, 1.5}, {t0 + fromSeconds(1), 0}}));
    EXPECT_EQ(C::channelPoints(history, 1), (std::vector<C::Point>{{t0, 12}, {t0 + fromSeconds(1), 0}}));
    EXPECT_TRUE(C::channelPoints({}, 0).empty());
    auto c = channel(1);
    EXPECT_EQ(C::maxRule(c), std::nullopt);
    c.current.max = 0;
    EXPECT_EQ(C::maxRule(c), std::nullopt);
    c.current.max = 16;
    EXPECT_EQ(C::maxRule(c), 16);
}

}  // namespace
}  // namespace qv
