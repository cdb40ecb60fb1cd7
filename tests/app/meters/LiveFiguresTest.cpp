// The figures of a meter's live page: the source of its extremes, the key-figure tiles with their
// colours, the stale notice, the side cards' lines, the phasors and where each extreme comes from.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Quorvantis/base/DurationString.h"
#include "Quorvantis/meters/LiveExtremes.h"
#include "Quorvantis/meters/LiveFigures.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/PhasorSet.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "MeterTestSupport.h"

namespace qv::test {
namespace {

class LiveFiguresTest : public MeterFixture {
protected:
    std::shared_ptr<DeviceMonitor> demoMonitor() {
        Device d;
        d.name = "Demo";
        d.kind = ConnectionKind::demo;
        return DeviceMonitor::make(d);
    }
    static const KPITileFigure& tile(const std::array<KPITileFigure, 7>& tiles, const std::string& title) {
        for (const auto& t : tiles)
            if (t.title == title) return t;
        throw std::runtime_error("no tile " + title);
    }
};

TEST_F(LiveFiguresTest, SourceIsStoredByItsRawValueAndForeignProfilesAlwaysGetApp) {
    EXPECT_EQ(LiveFigures::storedSource(), MinMaxSource::device);
    UserDefaults::standard().set(LiveFigures::sourceKey, "irgendwas");
    EXPECT_EQ(LiveFigures::storedSource(), MinMaxSource::device);
    LiveFigures::storeSource(MinMaxSource::app);
    EXPECT_EQ(UserDefaults::standard().get(LiveFigures::sourceKey)->get<std::string>(), "Seit Verbindung");
    EXPECT_EQ(LiveFigures::storedSource(), MinMaxSource::app);
    EXPECT_EQ(LiveFigures::effectiveSource(false, MinMaxSource::device), MinMaxSource::app);
    EXPECT_EQ(LiveFigures::effectiveSource(true, MinMaxSource::device), MinMaxSource::device);
}

TEST_F(LiveFiguresTest, MaximumPhaseCurrentKeepsTheLowerPhaseOnTies) {
    struct Case {
        MeterValues values;
        std::optional<int> phase;
    } cases[] = {
        {{{19012, 12}, {19014, 12}, {19016, 11}}, 1},
        {{{19012, 10}, {19014, 11}, {19016, 11}}, 2},
        {{{19016, 3}}, 3},
        {{{19012, NAN}, {19014, 2}}, 2},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto max = LiveFigures::maxPhaseCurrent(c.values);
        EXPECT_EQ(max ? std::optional(max->phase) : std::nullopt, c.phase);
    }
}

TEST_F(LiveFiguresTest, PowerFactorFallbackAndStarPointLevels) {
    EXPECT_FALSE(LiveFigures::powerFactor({{19026, 1}, {19034, 1}}));
    EXPECT_FALSE(LiveFigures::powerFactor({{19034, 100}}));
    EXPECT_DOUBLE_EQ(*LiveFigures::powerFactor({{19026, -90}, {19034, 100}}), 0.9);

    struct Case {
        MeterValues values;
        std::optional<StatusLevel> level;
    } cases[] = {
        {{{90004, 1.0}, {90000, 2.5}}, StatusLevel::bad},
        {{{90004, 3.0}}, StatusLevel::warn},
        {{{90004, 3.01}}, StatusLevel::bad},
        {{{90000, 1.0}}, StatusLevel::ok},
        {{{90000, 2.0}}, StatusLevel::warn},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LiveFigures::starPointLevel(c.values), c.level);
}

TEST_F(LiveFiguresTest, TileColoursFollowHighlightThenLevel) {
    using T = KPITileFigure::Tint;
    struct Case {
        std::optional<AlarmSeverity> highlight;
        std::optional<StatusLevel> level;
        T color, border;
    } cases[] = {
        {AlarmSeverity::warning, StatusLevel::ok, T::orange, T::orange},
        {AlarmSeverity::alarm, std::nullopt, T::red, T::red},
        {std::nullopt, StatusLevel::bad, T::red, T::red},
        {std::nullopt, StatusLevel::warn, T::primary, T::orange},
        {std::nullopt, StatusLevel::ok, T::primary, T::clear},
        {std::nullopt, std::nullopt, T::primary, T::clear},
    };
    for (const auto& c : cases) {
        KPITileFigure tile;
        tile.highlight = c.highlight;
        tile.level = c.level;
        EXPECT_EQ(tile.color(), c.color);
        EXPECT_EQ(tile.borderColor(), c.border);
    }
}

TEST_F(LiveFiguresTest, TilesOfAMeterWithValues) {
    auto monitor = demoMonitor();
    monitor->applyValues({{19012, 12}, {19014, 12}, {19016, 11}, {19018, 0.5}, {19026, 5000}, {19034, 6000},
                          {19042, -0.1}, {19050, 50}, {19052, 1}, {802, 1.5}, {90000, 2.5}, {90004, 1.0}},
                         at(1), 0);
    const auto tiles = LiveFigures::tiles(*monitor);
    EXPECT_EQ(tile(tiles, "Strom max").number, "12,00");
    EXPECT_TRUE(tile(tiles, "Strom max").caption.starts_with("auf L1 · N "));
    EXPECT_EQ(tile(tiles, "Frequenz").caption, "Drehfeld rechts");
    EXPECT_EQ(tile(tiles, "cos φ Σ").caption, "kapazitiv");
    EXPECT_EQ(tile(tiles, "Sternpunkt").caption, "Unsymmetrie 2,50 %");
    EXPECT_EQ(tile(tiles, "Sternpunkt").color(), KPITileFigure::Tint::red);
    EXPECT_EQ(tile(tiles, "Scheinleistung Σ").caption.substr(0, 5), "Q Σ ");
    EXPECT_EQ(tile(tiles, "Alarme").number, "OK");
    EXPECT_EQ(tile(tiles, "Alarme").caption, "0 Regeln aktiv");
}

TEST_F(LiveFiguresTest, TilesWithoutValuesShowTheDashAndNoCaptions) {
    auto monitor = demoMonitor();
    const auto tiles = LiveFigures::tiles(*monitor);
    const auto& current = tile(tiles, "Strom max");
    EXPECT_EQ(current.number, "—");
    EXPECT_EQ(current.unit, "A");
    EXPECT_EQ(current.caption, "");
    EXPECT_EQ(current.borderColor(), KPITileFigure::Tint::clear);
    EXPECT_EQ(tile(tiles, "cos φ Σ").number, "—");
    EXPECT_EQ(tile(tiles, "cos φ Σ").caption, "induktiv");
    EXPECT_EQ(tile(tiles, "Sternpunkt").caption, "");
}

TEST_F(LiveFiguresTest, ActiveAlarmRuleColoursThePowerTileAndCountsInTheAlarmTile) {
    auto monitor = demoMonitor();
    AlarmRule warning;
    warning.threshold = 100;
    warning.delay = 0;
    warning.severity = AlarmSeverity::warning;
    AlarmRule alarm = warning;
    alarm.id = AlarmRule::newID();
    alarm.severity = AlarmSeverity::alarm;
    AlarmRule off = warning;
    off.id = AlarmRule::newID();
    off.enabled = false;
    monitor->alarms().upsert(warning);
    monitor->alarms().upsert(alarm);
    monitor->alarms().upsert(off);
    monitor->applyValues({{19026, 5000}}, at(1), 0);
    monitor->applyValues({{19026, 5000}}, at(2), 0);
    const auto tiles = LiveFigures::tiles(*monitor);
    EXPECT_EQ(tile(tiles, "Wirkleistung Σ").highlight, AlarmSeverity::alarm);
    EXPECT_EQ(tile(tiles, "Wirkleistung Σ").color(), KPITileFigure::Tint::red);
    EXPECT_EQ(tile(tiles, "Alarme").number, "2");
    EXPECT_EQ(tile(tiles, "Alarme").unit, "aktiv");
    EXPECT_EQ(tile(tiles, "Alarme").caption, "siehe Tab Alarme");
}

TEST_F(LiveFiguresTest, SparklineAveragesThreeSecondSlotsOfTheLastTenMinutes) {
    auto monitor = demoMonitor();
    EXPECT_TRUE(LiveFigures::sparkline(*monitor, at(0)).empty());
    // Slots are whole multiples of 3 s since 1970.
    const auto since = at(0).time_since_epoch();
    const Clock::WallTime base(since - since % std::chrono::seconds(3) + std::chrono::seconds(3));
    auto atBase = [&](double s) { return base + fromSeconds(s); };
    monitor->applyValues({{19026, 1}}, atBase(0), 0);     // older than the window at the end
    monitor->applyValues({{19026, 10}}, atBase(700), 0);
    monitor->applyValues({{19026, 20}}, atBase(701), 0);  // same slot as 700
    monitor->applyValues({{19026, 40}}, atBase(703), 0);  // next slot
    const auto points = LiveFigures::sparkline(*monitor, atBase(703));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].mean, 15);
    EXPECT_EQ(points[0].slot, atBase(699));
    EXPECT_DOUBLE_EQ(points[1].mean, 40);
}

TEST_F(LiveFiguresTest, StaleNoticeOnlyWhileOfflineWithValues) {
    auto monitor = demoMonitor();
    EXPECT_FALSE(LiveFigures::staleNotice(*monitor, at(5)));  // no values
    monitor->applyValues({{19026, 5000}}, at(1), 0);
    EXPECT_FALSE(LiveFigures::staleNotice(*monitor, at(5)));  // online
    monitor->stop();
    const auto notice = LiveFigures::staleNotice(*monitor, at(5));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->starts_with("aus – grau: letzte Werte von ")) << *notice;
    EXPECT_EQ(*notice, "aus – grau: letzte Werte von " + DeviceMonitor::sinceText(at(1), at(5)));
}

TEST_F(LiveFiguresTest, EmptyStateOffersConnectOnlyWhileStopped) {
    auto monitor = demoMonitor();
    EXPECT_EQ(LiveFigures::emptyTitle(*monitor), "Nicht verbunden");
    EXPECT_TRUE(LiveFigures::offersConnect(*monitor));
    clientMode->set(true);
    const auto client = demoMonitor();  // mirrors the server's monitor
    MeterRemoteState state;
    state.deviceID = client->device().id;
    state.status = MeterStatus::connecting();
    state.running = true;
    client->applyRemote(state);
    EXPECT_EQ(LiveFigures::emptyTitle(*client), "Verbinde …");
    EXPECT_FALSE(LiveFigures::offersConnect(*client));
    state.running = false;
    client->applyRemote(state);
    EXPECT_TRUE(LiveFigures::offersConnect(*client));
}

TEST_F(LiveFiguresTest, SideCardLines) {
    struct Case {
        MeterValues values;
        std::vector<std::string> phasorTitles, energyTitles;
        std::string unbalance;
    } cases[] = {
        {{{10085, 0.05}, {19076, 0}, {90002, 3.14159}}, {"U0", "I2/I1", "I N ber."}, {"Bezug", "Blind ind."}, "3,1 %"},
        {{{10085, 0.051}, {19076, 1}}, {"U0", "I2/I1", "I N ber.", "I4 gem."}, {"Bezug", "Lieferung", "Blind ind."}, "—"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> phasor, energy;
        const auto lines = LiveFigures::phasorLines(c.values);
        for (const auto& l : lines) phasor.push_back(l.title);
        for (const auto& l : LiveFigures::energyLines(c.values)) energy.push_back(l.title);
        EXPECT_EQ(phasor, c.phasorTitles);
        EXPECT_EQ(energy, c.energyTitles);
        EXPECT_EQ(lines[1].value, c.unbalance);
        EXPECT_EQ(lines[0].value, "— V");
    }
    EXPECT_EQ(LiveFigures::phasorTitle({{90010, 1}}), "Zeiger / Sternpunkt (berechnet)");
    EXPECT_EQ(LiveFigures::phasorTitle({}), "Zeiger / Sternpunkt");
}

TEST_F(LiveFiguresTest, SubMeterRowsShowEnergyAndWithAPriceTheRunningTimeAndCost) {
    const auto start = clock().now() - std::chrono::hours(2);
    SubMeter running;
    running.name = "Bühne";
    running.start = start;
    running.baseline = 1000;
    running.price = 0.4;
    SubMeter stopped = running;
    stopped.name = "Catering";
    stopped.stoppedAt = start + std::chrono::hours(26) + std::chrono::minutes(3);
    stopped.stopValue = 1500;
    SubMeter waiting;  // no baseline yet: no energy, so no cost either
    waiting.name = "Licht";
    waiting.price = 0.4;
    SubMeter reactive;
    reactive.name = "Motoren";
    reactive.quantity = SubMeterQuantity::reactiveInd;
    reactive.baseline = 0;
    reactive.price = 0.4;  // reactive energy has no cost

    const MeterValues values{{19068, 3500}, {19100, 2000}};
    const auto rows = LiveFigures::subMeterRows({running, stopped, waiting, reactive}, values, clock().now());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].energy, "2,5 kWh");
    EXPECT_EQ(rows[0].caption, "2 h 0 min · 1,00\u00a0€");
    EXPECT_TRUE(rows[0].running);
    EXPECT_EQ(rows[1].energy, "0,5 kWh");  // frozen at its stop value
    EXPECT_EQ(rows[1].caption, "1 d 2 h 3 min · 0,20\u00a0€");  // counted up to the stop
    EXPECT_FALSE(rows[1].running);
    EXPECT_EQ(rows[2].energy, "—");
    EXPECT_EQ(rows[2].caption, std::nullopt);
    EXPECT_EQ(rows[3].energy, "2,0 kvarh");
    EXPECT_EQ(rows[3].caption, std::nullopt);
    EXPECT_TRUE(LiveFigures::subMeterRows({}, values, clock().now()).empty());
}

TEST(DurationStringRule, WholeUnitsWithTheDayUnitGiven) {
    const struct {
        double seconds;
        const char* dayUnit;
        const char* text;
    } cases[] = {
        {7200, " T ", "2 h 0 min"},       {59.9, " T ", "0 min 59 s"},     {-5, " T ", "0 min 0 s"},
        {3599, " T ", "59 min 59 s"},     {86'400, " T ", "1 T 0 h 0 min"}, {93'784, " d ", "1 d 2 h 3 min"},
        {3600, " d ", "1 h 0 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationString(c.seconds, c.dayUnit), c.text) << c.seconds;
}

MeterValues liveTestVoltages(double magnitude, double startDegrees) {
    MeterValues v;
    const auto& p = JanitzaRegisterMap::voltagePhasors;
    for (int k = 0; k < 3; ++k) {
        const double angle = (startDegrees - 120.0 * k) * std::numbers::pi / 180;
        v[p.re[static_cast<std::size_t>(k)]] = magnitude * std::cos(angle);
        v[p.im[static_cast<std::size_t>(k)]] = magnitude * std::sin(angle);
    }
    return v;
}

TEST(PhasorSetRule, TurnsL1OntoTheRealAxis) {
    auto v = liveTestVoltages(230, 30);
    v[848] = 199.186;
    v[854] = 115;
    const auto set = phasorSet(v);
    ASSERT_TRUE(set);
    EXPECT_NEAR(set->u[0].first, 230, 0.01);
    EXPECT_NEAR(set->u[0].second, 0, 1e-9);
    EXPECT_FALSE(set->i);

    const auto symmetric = phasorSet(liveTestVoltages(230, 77));
    EXPECT_NEAR(symmetric->centroid.first, 0, 1e-9);
    EXPECT_NEAR(symmetric->centroid.second, 0, 1e-9);

    auto withCurrents = liveTestVoltages(230, 30);
    const auto& c = JanitzaRegisterMap::currentPhasors;
    for (std::size_t k = 0; k < 3; ++k) withCurrents[c.re[k]] = withCurrents[c.im[k]] = 1;
    auto turned = phasorSet(withCurrents);
    ASSERT_TRUE(turned && turned->i);
    // A current in phase with L1's voltage lies on the real axis after the turn.
    withCurrents[926] = std::cos(std::numbers::pi / 6);
    withCurrents[932] = std::sin(std::numbers::pi / 6);
    EXPECT_NEAR((*phasorSet(withCurrents)->i)[0].second, 0, 1e-9);
    withCurrents.erase(936);
    EXPECT_FALSE(phasorSet(withCurrents)->i);
}

TEST(PhasorSetRule, UnreadableVoltagesGiveNothing) {
    auto missing = liveTestVoltages(230, 0);
    missing.erase(852);
    auto infinite = liveTestVoltages(230, 0);
    infinite[856] = INFINITY;
    for (const auto& v : {MeterValues{}, missing, infinite}) EXPECT_FALSE(phasorSet(v));
}

TEST_F(LiveFiguresTest, ExtremesComeFromTheMetersMemoryWhereItHoldsThatSide) {
    auto monitor = demoMonitor();
    MeterRemoteState state;
    state.deviceID = monitor->device().id;
    state.status = MeterStatus::online();
    state.values = {{19012, 10}, {802, 2}, {826, 0.9}};
    state.minValues = {{19012, 3}, {802, 1}};
    state.maxValues = {{19012, 20}, {802, 4}};
    state.minTimes = {{19012, at(10)}, {802, at(11)}};
    state.maxTimes = {{19012, at(20)}, {802, at(21)}};
    state.deviceMinMax[19012] = DeviceExtreme{std::nullopt, std::nullopt, 42.0, at(30)};
    monitor->applyRemote(state);

    auto panel = LiveExtremes::extremes(*monitor, MinMaxSource::device, 19012);
    EXPECT_EQ(panel.min, 3);
    EXPECT_EQ(panel.minTime, at(10));
    EXPECT_EQ(panel.max, 42);
    EXPECT_EQ(panel.maxTime, at(30));
    auto matrix = LiveExtremes::extremes(*monitor, MinMaxSource::device, 19012, LiveExtremes::TimeRule::alwaysMeter);
    EXPECT_EQ(matrix.min, 3);
    EXPECT_FALSE(matrix.minTime);
    for (auto source : {MinMaxSource::device, MinMaxSource::app}) {
        auto u0 = LiveExtremes::extremes(*monitor, source, 802);
        EXPECT_EQ(u0.min, 1);
        EXPECT_EQ(u0.maxTime, at(21));
    }
    EXPECT_EQ(LiveExtremes::extremes(*monitor, MinMaxSource::app, 19012).max, 20);

    const auto tip = LiveExtremes::tooltip(*monitor, MinMaxSource::device, 19012);
    EXPECT_TRUE(tip.find("\nMin 3,000 A\n") != std::string::npos) << tip;
    EXPECT_TRUE(tip.ends_with("\nQuelle: Gerätespeicher")) << tip;
    EXPECT_TRUE(LiveExtremes::tooltip(*monitor, MinMaxSource::app, 19012).ends_with("\nQuelle: seit Verbindung"));
    EXPECT_TRUE(LiveExtremes::tooltip(*monitor, MinMaxSource::device, 826).starts_with("cos φ Σ\n"));
}

TEST_F(LiveFiguresTest, PanelColumnsSourceLineAndClearButton) {
    MeterValues all;
    for (const auto& row : LiveExtremes::panelRows()) all[row.id] = 1;
    auto [left, right] = LiveExtremes::visibleColumns(all);
    ASSERT_EQ(left.size(), 12u);
    EXPECT_EQ(right.front().title, "Strom N (ber.)");
    auto [l5, r5] = LiveExtremes::visibleColumns({{19000, 1}, {19002, 1}, {19004, 1}, {19006, 1}, {19008, 1}});
    EXPECT_EQ(l5.size(), 3u);
    EXPECT_EQ(r5.size(), 2u);
    EXPECT_TRUE(LiveExtremes::visibleColumns({}).first.empty());

    auto monitor = demoMonitor();
    EXPECT_EQ(LiveExtremes::sourceText(*monitor, MinMaxSource::app), "Quelle: App");
    EXPECT_TRUE(LiveExtremes::sourceText(*monitor, MinMaxSource::device).starts_with("Quelle: Gerätespeicher"));
    EXPECT_FALSE(LiveExtremes::offersDeviceClear(*monitor));  // demo meter
    EXPECT_TRUE(LiveExtremes::offersDeviceClear(*DeviceMonitor::make(tcpMeter(502))));

    EXPECT_EQ(LiveExtremes::timeText(std::nullopt, at(0)), " ");
    EXPECT_EQ(LiveExtremes::timeText(at(0), at(1)).size(), 8u);  // "HH:MM:SS"
    EXPECT_EQ(LiveExtremes::timeText(at(0), at(3 * 86400)).size(), 17u);  // "dd.MM.yyyy, HH:MM"
}

}  // namespace
}  // namespace qv::test
