// The evaluation of SNMP polls of a switch: temperatures with their levels, components, radio
// bands and load, and problems of sensors or components that the device no longer reports.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class SwitchPollTest : public HealthFixture {
protected:
    NetDevice sw;

    void SetUp() override {
        HealthFixture::SetUp();
        sw = addDevice(1, "Switch Bühne", "10.0.0.2", NetDeviceRole::networkSwitch);
    }

    // Polls every 5 s for `seconds` with the same reading.
    void poll(const SwitchStatus& status, double seconds = 0) {
        for (double t = 0; t <= seconds; t += 5) {
            health->observeSwitch(sw, status, std::nullopt, {});
            if (t + 5 <= seconds) wait(5);
        }
    }

    static SwitchStatus withTemperature(double celsius) {
        SwitchStatus status;
        status.temperatures.push_back({"Board", celsius});
        return status;
    }

    bool everResolved(const std::string& key) const {
        for (const auto& p : health->resolved())
            if (p.id == key) return true;
        return false;
    }
};

TEST_F(SwitchPollTest, ATemperatureRiseEscalatesTheOpenProblemWithoutClearingIt) {
    const std::string key = "temp/" + sw.id + "/Board";
    poll(withTemperature(72), 25);
    EXPECT_EQ(health->problem(key), nullptr);  // held back 30 s
    poll(withTemperature(72), 5);
    ASSERT_NE(health->problem(key), nullptr);
    EXPECT_EQ(health->problem(key)->severity, NetSeverity::warning);
    EXPECT_EQ(health->problem(key)->text, "Temperatur Board 72 °C (Warnung ab 70 °C)");

    poll(withTemperature(81));
    ASSERT_NE(health->problem(key), nullptr);
    EXPECT_EQ(health->problem(key)->severity, NetSeverity::high);
    EXPECT_EQ(health->problem(key)->text, "Temperatur Board 81 °C (Grenze 80 °C)");
    // Within the 3 °C band it stays high; below the warning band it closes.
    poll(withTemperature(78));
    EXPECT_EQ(health->problem(key)->severity, NetSeverity::high);
    EXPECT_FALSE(everResolved(key));
    poll(withTemperature(66));
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_TRUE(everResolved(key));
}

TEST_F(SwitchPollTest, WhatTheDeviceNoLongerReportsLosesItsProblem) {
    SwitchStatus status = withTemperature(75);
    status.fans.push_back({"Lüfter 1", false, "ausgefallen", std::nullopt});
    poll(status, 30);
    const std::string temp = "temp/" + sw.id + "/Board";
    const std::string fan = "comp/" + sw.id + "/fan/Lüfter 1";
    ASSERT_NE(health->problem(temp), nullptr);
    ASSERT_NE(health->problem(fan), nullptr);
    EXPECT_EQ(health->problem(fan)->severity, NetSeverity::high);

    // A sensor without a reading keeps its problem as it is.
    poll(withTemperature(std::nan("")));
    EXPECT_NE(health->problem(temp), nullptr);
    EXPECT_EQ(health->problem(fan), nullptr);
    poll(SwitchStatus{});
    EXPECT_EQ(health->problem(temp), nullptr);
}

TEST_F(SwitchPollTest, ABandThatFallsSilentAndLoadsOpenAfterTheirDelays) {
    SwitchStatus both;
    both.wlans = {{"Show", "2,4 GHz", 1, 10}, {"Show", "5 GHz", 36, 20}};
    both.cpuPercent = 95;
    poll(both);
    SwitchStatus one = both;
    one.wlans.pop_back();
    poll(one, 10);
    EXPECT_EQ(health->problem("wlan/" + sw.id + "/5 GHz"), nullptr);
    poll(one, 5);
    ASSERT_NE(health->problem("wlan/" + sw.id + "/5 GHz"), nullptr);
    EXPECT_EQ(health->problem("wlan/" + sw.id + "/5 GHz")->text, "WLAN 5 GHz sendet nicht mehr");
    EXPECT_EQ(health->problem("wlan/" + sw.id + "/2,4 GHz"), nullptr);
    poll(one, 45);
    EXPECT_NE(health->problem("cpu/" + sw.id), nullptr);
}

}  // namespace
}  // namespace qv::test
