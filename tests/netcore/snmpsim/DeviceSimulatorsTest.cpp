// The UPS, host and access-point simulators: what they report and what their faults change.
#include "netcore/snmpsim/SimulatorTestSupport.h"

#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "NetCore/simulators/snmp/UniFiAPSimulator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

using test::numberAt;
using test::textAt;
using test::valueAt;
using std::chrono::seconds;

// MARK: UPS

const std::string upsSource = "1.3.6.1.2.1.33.1.4.1.0";
const std::string upsCharge = "1.3.6.1.2.1.33.1.2.4.0";
const std::string upsMinutes = "1.3.6.1.2.1.33.1.2.3.0";
const std::string upsSecondsOnBattery = "1.3.6.1.2.1.33.1.2.2.0";
const std::string upsBatteryStatus = "1.3.6.1.2.1.33.1.2.1.0";
const std::string upsAlarmsPresent = "1.3.6.1.2.1.33.1.6.1.0";

std::vector<std::string> alarms(const SimulatedMIB& mib) {
    std::vector<std::string> ids;
    for (std::uint32_t row = 1; row <= 10; ++row)
        if (auto value = valueAt(mib, "1.3.6.1.2.1.33.1.6.2.1.2." + std::to_string(row))) ids.push_back(value->text());
    return ids;
}

class UPSSimulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock use{fake};
    UPSSimulator ups{0};
};

TEST_F(UPSSimulatorTest, MainsOperationWithoutFaults) {
    EXPECT_EQ(UPSSimulator::port, 1161);
    const auto mib = ups.snapshot();
    EXPECT_EQ(numberAt(mib, upsSource), 3);  // normal
    EXPECT_EQ(numberAt(mib, upsCharge), 100);
    EXPECT_EQ(numberAt(mib, upsMinutes), 42);
    EXPECT_EQ(numberAt(mib, upsBatteryStatus), 2);
    EXPECT_EQ(numberAt(mib, upsSecondsOnBattery), 0);
    EXPECT_EQ(numberAt(mib, upsAlarmsPresent), 0);
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.33.1.3.2.0"), 3);
    for (const char* line : {"1", "2", "3"}) {
        EXPECT_NEAR(numberAt(mib, std::string("1.3.6.1.2.1.33.1.3.3.1.3.") + line), 231, 3);
        EXPECT_LT(numberAt(mib, std::string("1.3.6.1.2.1.33.1.4.4.1.5.") + line), 100);
    }
}

TEST_F(UPSSimulatorTest, OnBatteryDrainsFromTheMomentTheFaultWasSet) {
    fake.advance(seconds(500));  // time before the fault does not count
    ups.setFaults({.onBattery = true});
    const std::pair<int, std::array<double, 3>> timeline[] = {
        // seconds since the fault: seconds on battery, charge, minutes left
        {0, {0, 100, 38}},
        {11, {11, 100, 38}},
        {12, {12, 99, 38}},
        {30, {30, 98, 37}},
        {125, {125, 90, 34}},
        {960, {960, 20, 6}},
        {5000, {5000, 20, 5}},
    };
    int now = 0;
    for (const auto& [at, expected] : timeline) {
        fake.advance(seconds(at - now));
        now = at;
        const auto mib = ups.snapshot();
        EXPECT_EQ(numberAt(mib, upsSecondsOnBattery), expected[0]) << at;
        EXPECT_EQ(numberAt(mib, upsCharge), expected[1]) << at;
        EXPECT_EQ(numberAt(mib, upsMinutes), expected[2]) << at;
        EXPECT_EQ(numberAt(mib, upsSource), 5) << at;  // battery
        EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.33.1.3.3.1.3.2"), 0) << at;
    }
    EXPECT_EQ(alarms(ups.snapshot()), std::vector<std::string>{"1.3.6.1.2.1.33.1.6.3.2"});

    ups.setFaults({.onBattery = true});  // setting it again does not restart the count
    EXPECT_EQ(numberAt(ups.snapshot(), upsSecondsOnBattery), 5000);
    ups.setFaults({});
    EXPECT_EQ(numberAt(ups.snapshot(), upsCharge), 100);
    EXPECT_EQ(numberAt(ups.snapshot(), upsSecondsOnBattery), 0);
}

TEST_F(UPSSimulatorTest, OtherFaults) {
    ups.setFaults({.lowBattery = true});
    auto mib = ups.snapshot();
    EXPECT_EQ(numberAt(mib, upsCharge), 18);
    EXPECT_EQ(numberAt(mib, upsMinutes), 4);
    EXPECT_EQ(numberAt(mib, upsBatteryStatus), 3);  // low
    EXPECT_EQ(numberAt(mib, upsSource), 5);
    EXPECT_EQ(alarms(mib), (std::vector<std::string>{"1.3.6.1.2.1.33.1.6.3.2", "1.3.6.1.2.1.33.1.6.3.3"}));

    ups.setFaults({.overload = true});
    mib = ups.snapshot();
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.33.1.4.4.1.5.1"), 104);
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.33.1.4.4.1.5.2"), 107);
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.33.1.4.4.1.5.3"), 110);
    EXPECT_EQ(numberAt(mib, upsSource), 3);
    EXPECT_EQ(alarms(mib), std::vector<std::string>{"1.3.6.1.2.1.33.1.6.3.8"});

    ups.setFaults({.bypass = true});
    mib = ups.snapshot();
    EXPECT_EQ(numberAt(mib, upsSource), 4);
    EXPECT_EQ(numberAt(mib, upsAlarmsPresent), 1);
    EXPECT_EQ(alarms(mib), std::vector<std::string>{"1.3.6.1.2.1.33.1.6.3.9"});
}

TEST_F(UPSSimulatorTest, OfflineReceivesButDoesNotAnswer) {
    ups.run();
    EXPECT_EQ(test::loopbackClient(ups.boundPort()).get({upsCharge}).at(upsCharge).intValue(), 100);
    ups.setFaults({.offline = true});
    EXPECT_TRUE(test::staysSilent(ups.boundPort()));
    ups.setFaults({});
    EXPECT_TRUE(test::answers(ups.boundPort()));
    EXPECT_TRUE(test::staysSilent(ups.boundPort(), "private"));
}

// MARK: Host

HostSNMPSimulator::Profile maProfile() {
    HostSNMPSimulator::Profile p;
    p.sysDescr = "MA Lighting grandMA2 full-size (Simulator)";
    p.sysName = "SIM MA2 Main";
    p.mac = {0xE4, 0x4F, 0x29, 0x51, 0x4D, 0x69};
    p.cores = 4;
    p.cpuBase = 20;
    p.cpuTemp = 54;
    p.boardTemp = 41;
    p.memoryMB = 4096;
    p.memUsed = 0.4;
    p.inMbit = 2;
    p.outMbit = 3;
    return p;
}

// LM-SENSORS names to °C.
std::map<std::string, double> temperatures(const SimulatedMIB& mib) {
    std::map<std::string, double> out;
    for (std::uint32_t i = 1; i <= 20; ++i) {
        const auto name = valueAt(mib, "1.3.6.1.4.1.2021.13.16.2.1.2." + std::to_string(i));
        if (name) out[name->text()] = numberAt(mib, "1.3.6.1.4.1.2021.13.16.2.1.3." + std::to_string(i)) / 1000;
    }
    return out;
}

std::vector<double> loads(const SimulatedMIB& mib) {
    std::vector<double> out;
    for (const auto& entry : mib.entries())
        if (SNMPOID::isBelow(entry.oid, {1, 3, 6, 1, 2, 1, 25, 3, 3, 1, 2})) out.push_back(*entry.value.decoded()->number());
    return out;
}

double memoryUsed(const SimulatedMIB& mib) {
    return numberAt(mib, "1.3.6.1.2.1.25.2.3.1.6.1") / numberAt(mib, "1.3.6.1.2.1.25.2.3.1.5.1");
}

class HostSimulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock use{fake};
    HostSNMPSimulator host{"127.0.0.205", 0, maProfile()};
};

TEST_F(HostSimulatorTest, ReportsItsProfile) {
    const auto mib = host.snapshot();
    EXPECT_EQ(textAt(mib, "1.3.6.1.2.1.1.1.0"), "MA Lighting grandMA2 full-size (Simulator)");
    EXPECT_EQ(textAt(mib, "1.3.6.1.2.1.1.5.0"), "SIM MA2 Main");
    const auto macValue = valueAt(mib, "1.3.6.1.2.1.2.2.1.6.2");
    ASSERT_TRUE(macValue.has_value());
    const auto mac = macValue->bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(mac.begin(), mac.end()), (std::vector<std::uint8_t>{0xE4, 0x4F, 0x29, 0x51, 0x4D, 0x69}));
    const auto cpu = loads(mib);
    ASSERT_EQ(cpu.size(), 4u);
    for (const double load : cpu) EXPECT_NEAR(load, 20, 6);
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.25.2.2.0"), 4096 * 1024);  // KB
    EXPECT_NEAR(memoryUsed(mib), 0.4, 0.03);
    const auto temps = temperatures(mib);
    EXPECT_NEAR(temps.at("Package id 0"), 54, 2);
    EXPECT_NEAR(temps.at("Mainboard"), 41, 1);
    EXPECT_EQ(temps.count("Core 3"), 1u);
    EXPECT_EQ(textAt(mib, "1.3.6.1.2.1.25.4.2.1.2.1024"), "gma2");  // the console software runs
    EXPECT_EQ(textAt(mib, "1.3.6.1.2.1.25.3.8.1.2.2"), "/data");

    // hrSystemDate: 11 octets of the (fake) local time, year 2024.
    const auto dateValue = valueAt(mib, "1.3.6.1.2.1.25.1.2.0");
    ASSERT_TRUE(dateValue.has_value());
    const auto date = dateValue->bytes();
    ASSERT_EQ(date.size(), 11u);
    EXPECT_EQ(date[0] * 256 + date[1], 2024);
    EXPECT_TRUE(date[8] == '+' || date[8] == '-');
}

TEST_F(HostSimulatorTest, FaultsAndOffline) {
    host.setFaults({.hot = true, .cpu = true, .memory = true});
    const auto mib = host.snapshot();
    EXPECT_NEAR(temperatures(mib).at("Package id 0"), 96, 2);
    EXPECT_NEAR(temperatures(mib).at("Mainboard"), 56, 1);
    for (const double load : loads(mib)) EXPECT_GE(load, 95);
    EXPECT_NEAR(memoryUsed(mib), 0.96, 0.001);

    host.run();
    EXPECT_EQ(SNMPClient::redirectedPort("127.0.0.205"), host.boundPort());
    EXPECT_TRUE(test::answers(161, "public", "127.0.0.205"));
    host.setOffline(true);
    EXPECT_TRUE(host.offline());
    EXPECT_TRUE(test::staysSilent(161, "public", "127.0.0.205"));
    host.setOffline(false);
    EXPECT_TRUE(test::answers(161, "public", "127.0.0.205"));
    host.stop();
    EXPECT_FALSE(SNMPClient::redirectedPort("127.0.0.205").has_value());
}

// MARK: Access point

struct Network {
    std::string ssid;
    std::string band;
    double channel;
    double clients;
};

std::vector<Network> networks(const SimulatedMIB& mib) {
    std::vector<Network> out;
    for (std::uint32_t i = 1; i <= 8; ++i) {
        const std::string row = std::to_string(i);
        const auto ssid = valueAt(mib, "1.3.6.1.4.1.41112.1.6.1.2.1.6." + row);
        if (!ssid) continue;
        out.push_back({ssid->text(), textAt(mib, "1.3.6.1.4.1.41112.1.6.1.2.1.9." + row),
                       numberAt(mib, "1.3.6.1.4.1.41112.1.6.1.2.1.4." + row),
                       numberAt(mib, "1.3.6.1.4.1.41112.1.6.1.2.1.8." + row)});
    }
    return out;
}

class UniFiAPSimulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock use{fake};
    UniFiAPSimulator ap{0};
};

TEST_F(UniFiAPSimulatorTest, TwoNetworksOnBothBandsWithChangingClients) {
    EXPECT_EQ(UniFiAPSimulator::ip, "127.0.0.22");
    EXPECT_EQ(UniFiAPSimulator::name, "SIM U6-Pro Bühne");
    EXPECT_EQ(UniFiAPSimulator::port, 1164);
    const auto first = networks(ap.snapshot());
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].ssid, "Show-Crew");
    EXPECT_EQ(first[1].ssid, "Tablets-MA");
    EXPECT_EQ(first[0].band, "ng");
    EXPECT_EQ(first[2].band, "na");
    EXPECT_EQ(first[0].channel, 6);
    EXPECT_EQ(first[2].channel, 44);
    EXPECT_EQ(textAt(ap.snapshot(), "1.3.6.1.2.1.1.5.0"), "SIM U6-Pro Bühne");

    bool changed = false;
    for (int minute = 1; minute <= 10 && !changed; ++minute) {
        fake.advance(seconds(60));
        const auto later = networks(ap.snapshot());
        for (std::size_t i = 0; i < later.size(); ++i) changed = changed || later[i].clients != first[i].clients;
    }
    EXPECT_TRUE(changed);
}

TEST_F(UniFiAPSimulatorTest, Faults) {
    ap.setFaults({.crowded = true});
    auto list = networks(ap.snapshot());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_GE(list[0].clients + list[1].clients, 55);
    EXPECT_LT(list[2].clients + list[3].clients, 30);

    ap.setFaults({.radio5Off = true});
    const auto mib = ap.snapshot();
    list = networks(mib);
    ASSERT_EQ(list.size(), 2u);
    for (const auto& network : list) EXPECT_EQ(network.band, "ng");
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.2.2.1.8.3"), 2);  // wifi1 down

    ap.setFaults({});
    ap.run();
    EXPECT_TRUE(ap.answersPing());
    EXPECT_EQ(SNMPClient::redirectedPort("127.0.0.22"), ap.boundPort());
    EXPECT_TRUE(test::answers(ap.boundPort()));
    ap.setFaults({.offline = true});
    EXPECT_FALSE(ap.answersPing());
    EXPECT_TRUE(test::staysSilent(ap.boundPort()));
}

}  // namespace
}  // namespace qv
