// The rules of the star-point tab and the phasor diagram's geometry: angle reduction and texts, the
// three ratings at their limits, the card texts in German number forms, the placeholder by status,
// the lens clamp, and where the diagram puts tips, currents and the star point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvantis/ui/meters/PhasorGeometry.h"
#include "Quorvantis/ui/meters/StarPointRules.h"

namespace qv {
namespace {

using Pair = PhasorSet::Pair;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::array<Pair, 3> symmetricVoltages() { return {{{230, 0}, {-115, -199.2}, {-115, 199.2}}}; }

TEST(StarPointRules, AnglesAreReducedIntoTheHalfOpenCircle) {
    struct Case {
        double degrees;
        const char* text;
    };
    for (const auto& [degrees, text] : {Case{-180, "180,0°"}, Case{540, "180,0°"}, Case{-190, "170,0°"},
                                        Case{180, "180,0°"}, Case{-1e-12, "0,0°"},
                                        Case{359, "-1,0°"}, Case{120, "120,0°"}, Case{-725.5, "-5,5°"}})
        EXPECT_EQ(StarPointRules::degreeText(degrees), text) << degrees;
    EXPECT_DOUBLE_EQ(StarPointRules::reducedAngle(-180), 180);
    EXPECT_DOUBLE_EQ(StarPointRules::reducedAngle(-190), 170);
}

TEST(StarPointRules, AngleTableOfASymmetricSupplyWithAndWithoutCurrents) {
    const auto u = symmetricVoltages();
    // Currents lagging their voltages by 30°.
    std::array<Pair, 3> i{};
    for (int k = 0; k < 3; ++k) {
        const double a = (-120.0 * k - 30) * M_PI / 180;
        i[static_cast<std::size_t>(k)] = {20 * std::cos(a), 20 * std::sin(a)};
    }
    const auto rows = StarPointRules::angleRows(u, i);
    EXPECT_EQ(rows[0].voltage, "0,0°");
    EXPECT_EQ(rows[1].voltage, "-120,0°");
    EXPECT_EQ(rows[2].voltage, "120,0°");
    for (const auto& row : rows) {
        EXPECT_EQ(row.next, "120,0°");  // L3 is compared with L1
        EXPECT_EQ(row.shift, "30,0°");
    }
    EXPECT_EQ(rows[0].current, "-30,0°");
    EXPECT_EQ(rows[2].current, "90,0°");

    const auto without = StarPointRules::angleRows(u, std::nullopt);
    EXPECT_EQ(without[1].current, "—");
    EXPECT_EQ(without[1].shift, "—");
    EXPECT_EQ(without[1].next, "120,0°");
}

TEST(StarPointRules, RatingsAtTheirLimits) {
    using L = std::optional<StatusLevel>;
    struct Case {
        std::optional<double> figure;
        double ok, warn;
        L level;
    };
    const Case cases[] = {
        {1, 1, 3, StatusLevel::ok},       {3, 1, 3, StatusLevel::warn},    {3.01, 1, 3, StatusLevel::bad},
        {2, 1, 2, StatusLevel::warn},     {2.001, 1, 2, StatusLevel::bad}, {50, 50, 100, StatusLevel::ok},
        {100.4, 50, 100, StatusLevel::bad}, {std::nullopt, 1, 3, L{}},     {nan, 1, 3, L{}},
        {std::numeric_limits<double>::infinity(), 1, 3, L{}},
    };
    for (const auto& c : cases) EXPECT_EQ(StarPointRules::levelBy(c.figure, c.ok, c.warn), c.level) << c.figure.value_or(-1);
}

TEST(StarPointRules, StarPointCardTakesU0From802ElseFromTheCentroid) {
    auto card = StarPointRules::starPoint({}, {0, 0});
    EXPECT_EQ(card.displacement, "0,000 V");
    EXPECT_FALSE(card.relative);
    EXPECT_FALSE(card.level);
    EXPECT_FALSE(card.verdict);

    card = StarPointRules::starPoint({{802, 2.5}, {90004, 1}}, {3, 4});
    EXPECT_EQ(card.displacement, "2,500 V");
    EXPECT_EQ(card.relative, "1,00 %");
    EXPECT_EQ(card.level, StatusLevel::ok);
    EXPECT_EQ(card.verdict, "Sternpunkt stabil");

    card = StarPointRules::starPoint({{90004, 3.01}}, {3, 4});
    EXPECT_EQ(card.displacement, "5,000 V");
    EXPECT_EQ(card.verdict, "Starke Verschiebung – N-Leiter prüfen (Unterbrechung?)");
    card = StarPointRules::starPoint({{90004, 3}}, {0, 0});
    EXPECT_EQ(card.verdict, "Sternpunkt leicht verschoben – Lastverteilung/N-Kontakt prüfen");
}

TEST(StarPointRules, UnbalanceCardWritesBothFiguresAndRatesOnlyTheVoltage) {
    auto card = StarPointRules::unbalance({{90000, 2}, {90002, 12.34}});
    EXPECT_EQ(card.voltage, "2,00 %");
    EXPECT_EQ(card.current, "12,3 %");
    EXPECT_EQ(card.level, StatusLevel::warn);
    card = StarPointRules::unbalance({{90002, 99}});
    EXPECT_EQ(card.voltage, "—");
    EXPECT_FALSE(card.level);
}

TEST(StarPointRules, NeutralCardRatioMeasuredNeutralAndResidualCurrents) {
    auto card = StarPointRules::neutral({{19018, 50}, {19012, 100}, {19014, 80}}, {});
    EXPECT_EQ(card.level, StatusLevel::ok);
    EXPECT_EQ(card.ratioLine, "N-Strom = 50 % des höchsten Außenleiterstroms");
    EXPECT_FALSE(card.undelivered);

    // The hint depends on the ratio, not on the rounded number.
    card = StarPointRules::neutral({{19018, 100.4}, {19016, 100}}, {});
    EXPECT_EQ(card.level, StatusLevel::bad);
    EXPECT_EQ(card.ratioLine, "N-Strom = 100 % des höchsten Außenleiterstroms – Oberschwingungen (3.) oder Schieflast prüfen");

    // A largest phase current of exactly 1 A gives no ratio.
    card = StarPointRules::neutral({{19018, 0.5}, {19012, 1}}, {10085});
    EXPECT_FALSE(card.level);
    EXPECT_FALSE(card.ratioLine);
    EXPECT_EQ(card.undelivered, "I4 (gemessen): vom Messgerät nicht geliefert – kein N-Messeingang, N-Strom nur berechnet");

    EXPECT_FALSE(StarPointRules::neutral({{10085, 0.05}}, {}).measured);
    EXPECT_TRUE(StarPointRules::neutral({{10085, 0.06}}, {}).measured);
    EXPECT_EQ(StarPointRules::neutral({}, {}).neutral, "— A");

    EXPECT_FALSE(StarPointRules::neutral({{10873, 0.001}, {10875, 0}}, {}).residualLine);
    EXPECT_FALSE(StarPointRules::neutral({{10873, 0.002}}, {}).residualLine);
    EXPECT_EQ(StarPointRules::neutral({{10873, 0.002}, {10875, 0}}, {}).residualLine,
              "Differenzstrom (RCM): 2,000 mA / 0,000 mA");

    // A neutral current that is not a number: no level, no ratio line, and nothing breaks.
    card = StarPointRules::neutral({{19018, nan}, {19012, 10}}, {});
    EXPECT_FALSE(card.level);
    EXPECT_FALSE(card.ratioLine);
}

TEST(StarPointRules, PlaceholderByConnectionStatus) {
    EXPECT_EQ(StarPointRules::placeholder(MeterStatus::online()).title, "Keine Zeigerdaten");
    for (const auto& status : {MeterStatus::idle(), MeterStatus::connecting(), MeterStatus::error("Zeitüberschreitung")})
        EXPECT_EQ(StarPointRules::placeholder(status).title, "Nicht verbunden");
}

TEST(StarPointRules, LensKeepsAFarStarPointOnTheTenVoltRing) {
    const auto [re, im] = StarPointRules::lensPoint({12, 16});  // 20 V
    EXPECT_NEAR(re, 6, 1e-9);
    EXPECT_NEAR(im, 8, 1e-9);
    EXPECT_EQ(StarPointRules::lensPoint({3, -4}), (Pair{3, -4}));
}

TEST(PhasorGeometry, ScalesVoltagesCurrentsAndTheStarPoint) {
    PhasorSet set{symmetricVoltages(), std::nullopt, {0, 0}};
    auto g = phasorGeometry(300, 300, set);
    EXPECT_DOUBLE_EQ(g.radius, 126);
    EXPECT_EQ(g.centre, (PhasorGeometry::Point{150, 150}));
    // L2 and L3 are the longest (230.01 V) and end at 0.95 of the radius; up is minus y.
    const double vmax = std::hypot(115, 199.2);
    EXPECT_NEAR(g.voltageTips[0].first, 150 + 0.95 * 126 * 230 / vmax, 1e-9);
    EXPECT_NEAR(g.voltageTips[0].second, 150, 1e-9);
    EXPECT_NEAR(g.voltageTips[2].second, 150 - 0.95 * 126 * 199.2 / vmax, 1e-9);
    EXPECT_EQ(g.starPoint, g.centre);
    EXPECT_FALSE(g.currentTips);

    g = phasorGeometry(300, 200, set);
    EXPECT_DOUBLE_EQ(g.radius, 76);
    EXPECT_EQ(g.centre, (PhasorGeometry::Point{150, 100}));

    // Millivolts are not enlarged; tiny currents scale with 1 mA; a far star point is not clamped.
    set.u = {{{0.5, 0}, {0, 0.25}, {0, 0}}};
    set.i = {{{0.0005, 0}, {0, 0}, {0, 0}}};
    set.centroid = {3, 0};
    g = phasorGeometry(300, 300, set);
    EXPECT_NEAR(g.voltageTips[0].first - 150, 0.5 * 0.95 * 126, 1e-9);
    EXPECT_NEAR((*g.currentTips)[0].first - 150, 0.5 * 0.65 * 126, 1e-9);
    EXPECT_NEAR(g.starPoint.first - 150, 3 * 0.95 * 126, 1e-9);
}

TEST(PhasorGeometry, ArrowheadAndLabelFollowTheLine) {
    const auto corners = arrowheadCorners({0, 0}, {100, 0});
    EXPECT_NEAR(corners[0].first, 100 - 10 * std::cos(0.4), 1e-9);
    EXPECT_NEAR(corners[0].second, 10 * std::sin(0.4), 1e-9);
    EXPECT_NEAR(corners[1].second, -10 * std::sin(0.4), 1e-9);
    const auto label = labelCentre({0, 0}, {0, -50});
    EXPECT_NEAR(label.first, 0, 1e-9);
    EXPECT_NEAR(label.second, -64, 1e-9);
}

}  // namespace
}  // namespace qv
