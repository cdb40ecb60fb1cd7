// Energy of a recorded deployment: counters with roll-backs and gaps, estimates from power, the
// table per meter, site and total with its notes, the deployment's own load profile, and the price.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

#include "Quorvantis/energy/EinsatzAuswertung.h"
#include "Quorvantis/energy/EinsatzEnergie.h"
#include "Quorvantis/sites/Site.h"

namespace {

using qv::EinsatzEnergie;
using namespace std::chrono_literals;

constexpr std::int64_t einsatzT0 = 1'768'467'600;  // 2026-01-15 09:00 UTC

qv::Clock::WallTime einsatzAt(std::int64_t offset) { return qv::Clock::WallTime(std::chrono::seconds(einsatzT0 + offset)); }

const std::vector<std::pair<int, double>> einsatzReadings{{0, 1000}, {60, 1500}, {120, 2000}, {180, 100}, {240, 600}, {900, 900}};

struct EinsatzUTC : ::testing::Test {
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
};

qv::Deployment einsatzDeployment() {
    qv::Deployment d{"D", "Test", einsatzAt(0), einsatzAt(900), {{"a-id", "DC1-UMG"}, {"b-id", "Ohne Zähler"}}, {}};
    for (const auto& [offset, wh] : einsatzReadings) d.samples["a-id"].push_back({einsatzAt(offset), {{19068, wh}, {19026, 6000.0}}});
    for (int m = 0; m <= 10; ++m) d.samples["b-id"].push_back({einsatzAt(60 * m), {{19026, 6000.0}}});
    return d;
}

TEST_F(EinsatzUTC, CounterSumsSectionsAndMarksRollBacksAndGaps) {
    std::vector<EinsatzEnergie::Reading> readings;
    for (const auto& [offset, wh] : einsatzReadings) readings.push_back({einsatzAt(offset), wh});
    auto reversed = readings;
    std::reverse(reversed.begin(), reversed.end());
    for (const auto& list : {readings, reversed}) {
        const auto e = EinsatzEnergie::counter(list);
        ASSERT_TRUE(e);
        EXPECT_DOUBLE_EQ(e->wh, 1800);
        EXPECT_EQ(e->rollbacks, std::vector<qv::Clock::WallTime>{einsatzAt(180)});
        ASSERT_EQ(e->gaps.size(), 1u);
        EXPECT_EQ(e->gaps[0], std::make_pair(einsatzAt(240), einsatzAt(900)));
        EXPECT_EQ(EinsatzEnergie::notes(*e),
                  (std::vector<std::string>{"Zähler-Rücksprung 09:03 – Abschnitte getrennt summiert",
                                            "Lücke 09:04–09:15 (Zähler lief weiter, enthalten)"}));
    }
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(EinsatzEnergie::counter({}));
    EXPECT_FALSE(EinsatzEnergie::counter({{einsatzAt(0), 5}}));
    EXPECT_FALSE(EinsatzEnergie::counter({{einsatzAt(0), nan}, {einsatzAt(60), inf}, {einsatzAt(120), 7}}));
    EXPECT_TRUE(EinsatzEnergie::counter({{einsatzAt(0), 1}, {einsatzAt(180), 2}})->gaps.empty());
    EXPECT_EQ(EinsatzEnergie::counter({{einsatzAt(0), 1}, {einsatzAt(181), 2}})->gaps.size(), 1u);
    // Finite readings whose difference overflows add nothing rather than infinity.
    EXPECT_EQ(EinsatzEnergie::counter({{einsatzAt(0), -1.7e308}, {einsatzAt(60), 1.7e308}})->wh, 0);
}

TEST_F(EinsatzUTC, DeviceChoosesTheCounterOrEstimatesFromPower) {
    using S = qv::Deployment::Sample;
    const std::vector<S> both{{einsatzAt(0), {{19068, 10}, {19060, 0}}}, {einsatzAt(60), {{19068, 20}, {19060, 500}}}};
    EXPECT_EQ(EinsatzEnergie::device(both)->wh, 10);
    const std::vector<S> mostly60{{einsatzAt(0), {{19068, 10}, {19060, 0}}}, {einsatzAt(60), {{19060, 500}}}};
    EXPECT_EQ(EinsatzEnergie::device(mostly60)->wh, 500);
    const double nan = std::nan("");
    const std::vector<S> badCounter{{einsatzAt(0), {{19068, nan}, {19026, 6000}}}, {einsatzAt(60), {{19068, nan}, {19026, 6000}}}};
    EXPECT_FALSE(EinsatzEnergie::device(badCounter));

    std::vector<S> power;
    for (int m = 0; m <= 10; ++m) power.push_back({einsatzAt(60 * m), {{19026, 6000.0}}});
    power.push_back({einsatzAt(1200), {{19026, 6000.0}}});  // ten minutes later: a gap, not counted
    power.push_back({einsatzAt(1260), {{19026, -8000.0}}});  // feeding back counts as nothing
    const auto e = EinsatzEnergie::device(power);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->estimated);
    EXPECT_NEAR(e->wh, 1000, 1e-9);
    EXPECT_EQ(EinsatzEnergie::notes(*e),
              (std::vector<std::string>{"kein Energiezähler – aus der Leistung geschätzt", "Lücke 09:10–09:20 (nicht enthalten)"}));
}

TEST_F(EinsatzUTC, TableOfTheWorkedDeployment) {
    const auto deployment = einsatzDeployment();
    const qv::Site site{"s", "DC 1", "dc", 0, 0.5, 0.5, {"meter:A-ID"}, ""};
    const qv::Site none{"n", "Leer", "dc", 0, 0.5, 0.5, {"meter:X"}, ""};
    const auto table = EinsatzEnergie::table(deployment, {site, none}, 0.4);
    ASSERT_EQ(table.devices.size(), 2u);
    EXPECT_EQ(table.devices[0].name, "DC1-UMG");
    EXPECT_NEAR(*table.devices[0].kWh, 1.8, 1e-9);
    EXPECT_NEAR(*table.devices[0].cost, 0.72, 1e-9);
    EXPECT_NEAR(*table.devices[1].kWh, 1.0, 1e-9);
    EXPECT_EQ(table.devices[1].notes.front(), "kein Energiezähler – aus der Leistung geschätzt");
    ASSERT_EQ(table.sites.size(), 1u);
    EXPECT_NEAR(*table.sites[0].kWh, 1.8, 1e-9);
    EXPECT_EQ(table.sites[0].notes, std::vector<std::string>{"enthält gekennzeichnete Verteiler"});
    EXPECT_NEAR(*table.total.kWh, 2.8, 1e-9);
    EXPECT_EQ(table.total.notes, (std::vector<std::string>{
                                     "mit Zähler-Rücksprung", "mit Lücke", "teils geschätzt",
                                     "nur Messgeräte mit Aufzeichnung – Tovrelindax-Verteiler haben keinen Energiezähler"}));
    const auto unpriced = EinsatzEnergie::table(deployment, {}, std::nullopt);
    EXPECT_FALSE(unpriced.total.cost);
    EXPECT_FALSE(unpriced.devices[0].cost);

    qv::Deployment silent{"E", "Leer", einsatzAt(0), einsatzAt(900), {{"b", "Zwei"}, {"a", "Zwei"}, {"c", "Eins"}}, {}};
    const qv::Site both{"s", "DC", "dc", 0, 0.5, 0.5, {"meter:A", "meter:C"}, ""};
    const auto empty = EinsatzEnergie::table(silent, {both}, 0.4);
    EXPECT_EQ(empty.devices[0].name, "Eins");
    EXPECT_EQ(empty.devices[0].notes, std::vector<std::string>{"keine Werte"});
    EXPECT_FALSE(empty.total.kWh);
    EXPECT_EQ(empty.total.notes.size(), 1u);
    EXPECT_EQ(empty.sites[0].notes, std::vector<std::string>{"ohne Werte: Eins, Zwei"});
}

TEST_F(EinsatzUTC, LoadProfileAndQualityFromTheRecording) {
    const auto deployment = einsatzDeployment();
    const auto profile = EinsatzEnergie::lastgang(deployment, "gesamt", {});
    ASSERT_EQ(profile.series.size(), 1u);
    EXPECT_EQ(profile.series[0].members, (std::vector<std::string>{"DC1-UMG", "Ohne Zähler"}));
    ASSERT_EQ(profile.series[0].slots.size(), 1u);
    EXPECT_EQ(profile.series[0].slots[0].watts, 12'000.0);

    auto unnamed = deployment;
    unnamed.devices.erase("b-id");
    const auto reports = qv::EinsatzAuswertung::recordedQuality(unnamed);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].device, "Gerät");  // sorted as an empty name, first
    EXPECT_EQ(reports[1].device, "DC1-UMG");
}

TEST(EnergyPrice, TypedTexts) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0,35", 0.35}, {"0.35 €", 0.35}, {" 0,4 ", 0.4},       {"\t0,4\u00A0", 0.4}, {"", std::nullopt},
        {"abc", std::nullopt}, {"0", 0.0}, {"99,99", 99.99}, {"100", std::nullopt},   {"-0,1", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x1", std::nullopt}, {"0,4\n", std::nullopt}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(qv::EnergyPrice::parse(text), expected) << text;
}

}  // namespace
