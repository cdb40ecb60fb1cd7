// Problems of one poll of a switch or access point: hardware, load, radio bands and ports, every
// text with the examples of the switch evaluation, and the input-error trend of a port.
#include <gtest/gtest.h>

#include <limits>

#include "Quorvantis/health/InputErrorTrend.h"
#include "Quorvantis/health/SwitchProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::sampleDevice;
using S = NetSeverity;

TEST(SwitchProblemsTest, TextsOfHardwareAndLoadProblems) {
    const auto device = sampleDevice("Switch FOH");
    const auto id = device.id;
    testing::checkRows({
        {"warm sensor", SwitchProblems::temperature(device, "CPU", 79.9, true, false, 72.5, 85), "temp/" + id + "/CPU",
         "Switch FOH", "Temperatur CPU 79 °C (Warnung ab 72 °C)", S::warning, 30, 0},
        {"hot sensor", SwitchProblems::temperature(device, "CPU", 88.2, true, true, 75, 85), "temp/" + id + "/CPU",
         "Switch FOH", "Temperatur CPU 88 °C (Grenze 85 °C)", S::high, 30, 0},
        {"below zero", SwitchProblems::temperature(device, "Luft", -0.5, true, false, -3, 85), "temp/" + id + "/Luft",
         "Switch FOH", "Temperatur Luft 0 °C (Warnung ab -3 °C)", S::warning, 30, 0},
        {"sensor reading not a number",
         SwitchProblems::temperature(device, "CPU", std::numeric_limits<double>::infinity(), true, true, 75, 85),
         "temp/" + id + "/CPU", "Switch FOH", "Temperatur CPU \u2014 °C (Grenze 85 °C)", S::high, 30, 0},
        {"CPU load", SwitchProblems::cpu(device, 92.5), "cpu/" + id, "Switch FOH",
         "CPU-Last 92 % (seit über einer Minute)", S::warning, 60, 30},
        {"CPU load rounded up", SwitchProblems::cpu(device, 93.5), "cpu/" + id, "Switch FOH",
         "CPU-Last 94 % (seit über einer Minute)", S::warning, 60, 30},
        {"memory", SwitchProblems::memory(device, 92), "mem/" + id, "Switch FOH", "Arbeitsspeicher zu 92 % belegt",
         S::warning, 60, 60},
        {"PoE budget", SwitchProblems::poe(device, 350, 370, 90), "poe/" + id, "Switch FOH",
         "PoE-Budget zu 95 % ausgeschöpft (350 / 370 W)", S::warning, 30, 0},
        {"PoE idle", SwitchProblems::poe(device, 0, 370, 90), "poe/" + id, "Switch FOH",
         "PoE-Budget zu 0 % ausgeschöpft (0 / 370 W)", S::warning, 30, 0, std::nullopt, false},
        {"turning fan in fault", SwitchProblems::component(device, ComponentKind::fan, "Fan 1", "warning", false, 3000),
         "comp/" + id + "/fan/Fan 1", "Switch FOH", "Fan 1: warning", S::warning, 20, 0},
        {"standing fan", SwitchProblems::component(device, ComponentKind::fan, "Fan 1", "failed", false, 0),
         "comp/" + id + "/fan/Fan 1", "Switch FOH", "Fan 1: failed", S::high, 20, 0},
        {"power supply without state", SwitchProblems::component(device, ComponentKind::powerSupply, "PSU", "", false,
                                                                 std::nullopt),
         "comp/" + id + "/psu/PSU", "Switch FOH", "PSU: ", S::high, 0, 0},
    });
}

TEST(SwitchProblemsTest, FanAndPowerSupplyOfOneNameAreTwoProblems) {
    const auto device = sampleDevice();
    const auto fan = SwitchProblems::component(device, ComponentKind::fan, "1", "failed", false, 0);
    const auto supply = SwitchProblems::component(device, ComponentKind::powerSupply, "1", "ok", true, std::nullopt);
    EXPECT_NE(fan.key, supply.key);
}

TEST(SwitchProblemsTest, TemperatureBands) {
    EXPECT_TRUE(SwitchProblems::temperatureActive(75, 75, false));
    EXPECT_FALSE(SwitchProblems::temperatureActive(74.9, 75, false));
    EXPECT_TRUE(SwitchProblems::temperatureActive(72.1, 75, true));
    EXPECT_FALSE(SwitchProblems::temperatureActive(72, 75, true));
    EXPECT_TRUE(SwitchProblems::temperatureIsHigh(85, 85, false));
    EXPECT_TRUE(SwitchProblems::temperatureIsHigh(82.5, 85, true));
    EXPECT_FALSE(SwitchProblems::temperatureIsHigh(82.5, 85, false));
}

TEST(SwitchProblemsTest, TextsOfBandAndPortProblems) {
    const auto device = sampleDevice("AP Bühne");
    const auto id = device.id;
    const auto port = SwitchProblems::portKey(device, 5);
    const auto uplink = SwitchProblems::portLabel("5", "Uplink");
    std::optional<double> learned = 0.08;
    auto errors = SwitchProblems::inputErrors(device, port, uplink, true, 3.5, [&] { return learned; });

    testing::checkRows({
        {"silent band", SwitchProblems::bandSilent(device, "5 GHz", true), "wlan/" + id + "/5 GHz", "AP Bühne",
         "WLAN 5 GHz sendet nicht mehr", S::high, 15, 0},
        {"crowded band", SwitchProblems::bandOverloaded(device, "2.4 GHz", 55), "wlan/" + id + "/2.4 GHz/clients",
         "AP Bühne", "55 Clients auf 2.4 GHz \u2013 Funkband überfüllt", S::warning, 60, 60},
        {"49 clients", SwitchProblems::bandOverloaded(device, "2.4 GHz", 49), "wlan/" + id + "/2.4 GHz/clients",
         "AP Bühne", "49 Clients auf 2.4 GHz \u2013 Funkband überfüllt", S::warning, 60, 60, std::nullopt, false},
        {"link down", SwitchProblems::linkDown(device, port, SwitchProblems::portLabel("7", ""), true, std::nullopt),
         "port/" + id + "/5/down", "AP Bühne", "Port 7: Link down", S::average, 15, 0, "Port 7: Link wieder da"},
        {"uplink down", SwitchProblems::linkDown(device, port, uplink, true, S::high), "port/" + id + "/5/down",
         "AP Bühne", "Port 5 (Uplink): Link down", S::high, 15, 0, "Port 5 (Uplink): Link wieder da"},
        {"input errors", errors, "port/" + id + "/5/err", "AP Bühne",
         "Port 5 (Uplink): anhaltend Eingangsfehler, 3,5/s (normal 0,08/s)", S::average, 0, 0,
         "Port 5 (Uplink): Eingangsfehler wieder normal"},
    });

    // The learned rate is read when the text is built.
    learned = 0.1;
    EXPECT_EQ(errors.text(), "Port 5 (Uplink): anhaltend Eingangsfehler, 3,5/s (normal 0,1/s)");
    learned = std::nullopt;
    EXPECT_EQ(errors.text(), "Port 5 (Uplink): anhaltend Eingangsfehler, 3,5/s (normal 0,00/s)");
}

TEST(InputErrorTrendTest, CounterThatGoesDownWasReset) {
    EXPECT_EQ(InputErrorTrend::newErrors(100, 130), 30u);
    EXPECT_EQ(InputErrorTrend::newErrors(4'294'967'000u, 12), 12u);
    EXPECT_EQ(InputErrorTrend::newErrors(50, 50), 0u);

    // A reset right after learning a low rate is no burst of errors.
    InputErrorTrend trend;
    for (int i = 0; i < 3; ++i) trend.step(InputErrorTrend::newErrors(1000 + i, 1000 + i + 1), 10, 10, false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trend.step(InputErrorTrend::newErrors(1003, 2), 10, 10, false), false);
    EXPECT_EQ(trend.elevatedInRow, 0);
}

TEST(InputErrorTrendTest, RaisedOnTheThirdElevatedPollAndEndedOnTheThirdNormal) {
    InputErrorTrend trend;
    EXPECT_EQ(trend.step(5, 10, 10, false), false);  // learns 0.5/s
    EXPECT_EQ(trend.step(500, 10, 10, false), false);
    EXPECT_EQ(trend.step(500, 10, 10, false), false);
    EXPECT_EQ(trend.step(500, 10, 10, false), true);
    EXPECT_NEAR(*trend.learnedRate, 0.5, 1e-12);  // elevated polls leave the learned rate alone
    EXPECT_EQ(trend.step(5, 10, 10, true), true);
    EXPECT_EQ(trend.step(5, 10, 10, true), true);
    EXPECT_EQ(trend.step(5, 10, 10, true), false);
    // No usable interval: nothing changes.
    EXPECT_EQ(trend.step(500, 0, 10, true), std::nullopt);
    EXPECT_EQ(trend.normalInRow, 3);
    // A port without a learned rate is never elevated; a negative least count counts as 0.
    InputErrorTrend fresh;
    EXPECT_EQ(fresh.step(10000, 1, -5, false), false);
    EXPECT_EQ(fresh.elevatedInRow, 0);
}

}  // namespace
}  // namespace qv
