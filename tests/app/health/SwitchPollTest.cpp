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

// A switch with one port whose link and speed change between polls 5 s apart.
class SwitchPortTest : public SwitchPollTest {
protected:
    std::optional<SwitchStatus> last;

    void portPoll(bool up, int speed = 1000, const std::string& alias = "Bühne links") {
        SwitchStatus status;
        SwitchStatus::Port port;
        port.index = 7;
        port.name = "7";
        port.alias = alias;
        port.up = up;
        port.speedMbit = speed;
        status.ports.push_back(port);
        health->observeSwitch(sw, status, last, {});
        last = status;
        wait(5);
    }

    const NetProblem* port(const std::string& check) const { return health->problem("port/" + sw.id + "/7/" + check); }
};

TEST_F(SwitchPortTest, ALinkThatGoesDownOpensAfterItsDelayAndClosesWhenItIsBack) {
    portPoll(false);  // a first poll watches nothing
    portPoll(false);
    EXPECT_EQ(health->pending().count("port/" + sw.id + "/7/down"), 0u);
    portPoll(true);
    portPoll(false);
    portPoll(false);
    portPoll(false);
    EXPECT_EQ(port("down"), nullptr);  // held back 15 s
    portPoll(false);
    ASSERT_NE(port("down"), nullptr);
    EXPECT_EQ(port("down")->text, "Port 7 (Bühne links): Link down");
    portPoll(true);
    EXPECT_EQ(port("down"), nullptr);
}

TEST_F(SwitchPortTest, ThreeLinkChangesInFiveMinutesFlap) {
    portPoll(true);
    portPoll(false);
    portPoll(true);
    EXPECT_EQ(port("flap"), nullptr);
    portPoll(false);
    ASSERT_NE(port("flap"), nullptr);
    EXPECT_EQ(port("flap")->text, "Port 7 flattert (3× Link-Wechsel in 5 min) – Kabel/Stecker prüfen");
}

TEST_F(SwitchPortTest, ASpeedBelowTheHighestSeenOpensAfterTwentySeconds) {
    portPoll(true, 1000);
    for (int i = 0; i < 4; ++i) portPoll(true, 100);
    EXPECT_EQ(port("speed"), nullptr);
    portPoll(true, 100);
    ASSERT_NE(port("speed"), nullptr);
    EXPECT_NE(port("speed")->text.find("Kabel prüfen oder bestätigen"), std::string::npos);
}

TEST_F(SwitchPortTest, APortFloodingMulticastOpensAfterThirtySecondsOnlyWhileUp) {
    SwitchStatus status;
    SwitchStatus::Port flooding;
    flooding.index = 7;
    flooding.name = "7";
    flooding.up = true;
    SwitchStatus::Port down = flooding;
    down.index = 8;
    down.name = "8";
    down.up = false;
    status.ports = {flooding, down};
    const DeviceState::RateMap rates = {{7, {0, 20000}}, {8, {0, 50000}}};
    for (int i = 0; i < 6; ++i) {
        health->observeMulticast(sw, status, rates);
        wait(5);
    }
    EXPECT_EQ(port("mcast"), nullptr);
    health->observeMulticast(sw, status, rates);
    ASSERT_NE(port("mcast"), nullptr);
    EXPECT_EQ(port("mcast")->text, "Port 7 sendet 20000 Multicast-Pakete/s – IGMP-Snooping/Querier prüfen");
    EXPECT_EQ(health->problem("port/" + sw.id + "/8/mcast"), nullptr);
    EXPECT_EQ(health->pending().count("port/" + sw.id + "/8/mcast"), 0u);
}

TEST(NeighborMatch, TheLongestWholeWordNameWins) {
    const std::vector<std::pair<std::string, std::string>> devices = {
        {"Core", "A"}, {"Core Switch", "B"}, {"Sw", "C"}, {"", "D"}};
    EXPECT_EQ(NetHealth::neighborMatch("core switch (port 5)", devices), std::optional<std::string>("B"));
    EXPECT_EQ(NetHealth::neighborMatch("Core-Rack", devices), std::nullopt);
    EXPECT_EQ(NetHealth::neighborMatch("Switch sw:", devices), std::optional<std::string>("C"));
    EXPECT_EQ(NetHealth::neighborMatch("xcore sw2", devices), std::nullopt);
}

}  // namespace
}  // namespace qv::test
