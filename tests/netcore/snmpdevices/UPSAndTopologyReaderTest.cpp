// The UPS and topology readers against an SNMP agent in memory.
#include <gtest/gtest.h>

#include <ctime>

#include "FakeSNMPSource.h"
#include "NetCore/net/NetError.h"
#include "NetCore/snmpdevices/TopologyReader.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "platform/Clock.h"

namespace {

using namespace fake;
using qv::UPSReader;
using qv::UPSStatus;

const std::string ups = "1.3.6.1.2.1.33.1.";
const std::string apc = "1.3.6.1.4.1.318.1.1.1.";

void upsMIB(Source& f) {
    f.set("1.3.6.1.2.1.1.3.0", t(1));
    f.set(ups + "1.1.0", s("Eaton "));
    f.set(ups + "1.2.0", s("9PX 6000"));
    f.set(ups + "2.1.0", i(2));
    f.set(ups + "2.2.0", i(0));
    f.set(ups + "2.3.0", i(42));
    f.set(ups + "2.4.0", i(100));
    f.set(ups + "2.5.0", i(2190));
    f.set(ups + "2.7.0", i(24));
    f.set(ups + "4.1.0", i(3));
    f.set(ups + "4.2.0", i(500));
    f.set(ups + "6.1.0", g(0));
    f.set(ups + "7.3.0", i(1));
    f.set(ups + "9.5.0", i(6000));
    for (int line = 1; line <= 3; ++line) {
        const std::string n = std::to_string(line);
        f.set(ups + "3.3.1.2." + n, i(499));
        f.set(ups + "3.3.1.3." + n, i(229 + line));
        f.set(ups + "4.4.1.2." + n, i(230));
        f.set(ups + "4.4.1.3." + n, i(150 + line));
        f.set(ups + "4.4.1.4." + n, i(3000));
        f.set(ups + "4.4.1.5." + n, i(40 + 10 * line));
    }
}

TEST(UPSReaderFake, UPSMIBReading) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    Source f;
    upsMIB(f);
    const auto status = UPSReader::read(f);
    EXPECT_EQ(status.protocolName, "UPS-MIB (RFC 1628)");
    EXPECT_EQ(status.manufacturer, "Eaton");
    EXPECT_EQ(status.model, "9PX 6000");
    EXPECT_EQ(status.source, UPSStatus::Source::online);
    EXPECT_EQ(status.battery, UPSStatus::Battery::normal);
    EXPECT_EQ(status.charge, 100);
    EXPECT_EQ(status.runtimeMinutes, 42);
    EXPECT_EQ(status.secondsOnBattery, 0);
    EXPECT_DOUBLE_EQ(*status.batteryVoltage, 219);
    EXPECT_EQ(status.batteryTemperature, 24);
    EXPECT_EQ(status.inputVoltage, (std::vector<double>{230, 231, 232}));
    EXPECT_DOUBLE_EQ(*status.inputFrequency, 49.9);
    EXPECT_DOUBLE_EQ(*status.outputFrequency, 50);
    EXPECT_EQ(status.outputVoltage, (std::vector<double>{230, 230, 230}));
    EXPECT_DOUBLE_EQ(status.outputCurrent.at(0), 15.1);
    EXPECT_EQ(status.outputPowerW, (std::vector<double>{3000, 3000, 3000}));
    EXPECT_EQ(status.load, (std::vector<double>{50, 60, 70}));
    EXPECT_EQ(status.maxLoad(), 70);
    EXPECT_EQ(status.ratedVA, 6000);
    EXPECT_EQ(status.selfTest, UPSStatus::SelfTest::passed);
    EXPECT_EQ(status.alarmCount, 0);
    EXPECT_TRUE(status.alarms.empty());
    EXPECT_EQ(status.time, clock.now());
}

TEST(UPSReaderFake, SourcesBatteriesAndAlarms) {
    const struct {
        int source;
        UPSStatus::Source expected;
    } sources[] = {{2, UPSStatus::Source::off},     {3, UPSStatus::Source::online},  {4, UPSStatus::Source::bypass},
                   {5, UPSStatus::Source::battery}, {6, UPSStatus::Source::boost},   {7, UPSStatus::Source::reducer},
                   {1, UPSStatus::Source::unknown}, {99, UPSStatus::Source::unknown}};
    for (const auto& c : sources) {
        Source f;
        upsMIB(f);
        f.set(ups + "4.1.0", i(c.source));
        EXPECT_EQ(UPSReader::read(f).source, c.expected) << c.source;
    }

    Source f;
    upsMIB(f);
    f.set(ups + "2.1.0", i(3));
    f.set(ups + "6.1.0", g(3));
    f.set(ups + "6.2.1.2.1", o("1.3.6.1.2.1.33.1.6.3.2"));
    f.set(ups + "6.2.1.2.2", o("1.3.6.1.2.1.33.1.6.3.1"));
    f.set(ups + "6.2.1.2.3", o("1.3.6.1.4.1.534.1.7.99"));
    const auto status = UPSReader::read(f);
    EXPECT_EQ(status.alarmCount, 3);
    EXPECT_EQ(status.alarms, (std::vector<std::string>{"Batteriebetrieb", "Akku defekt – tauschen",
                                                        "Herstelleralarm 1.3.6.1.4.1.534.1.7.99"}));
    EXPECT_EQ(status.battery, UPSStatus::Battery::fault);  // reported bad: to be replaced

    f.set(ups + "2.1.0", i(4));
    EXPECT_EQ(UPSReader::read(f).battery, UPSStatus::Battery::depleted);  // a flat battery stays flat
}

TEST(UPSReaderFake, PowerNetWhenThereIsNoUPSMIB) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    Source f;
    f.set("1.3.6.1.2.1.1.3.0", t(1));
    f.set(apc + "1.1.1.0", s("Smart-UPS 1500"));
    f.set(apc + "2.1.1.0", i(2));
    f.set(apc + "2.1.2.0", t(12000));
    f.set(apc + "2.1.3.0", s("11/19/22"));
    f.set(apc + "2.2.1.0", g(87));
    f.set(apc + "2.2.2.0", g(31));
    f.set(apc + "2.2.3.0", t(180000));
    f.set(apc + "2.2.4.0", i(2));
    f.set(apc + "2.2.21.0", s("05/01/2026"));
    f.set(apc + "3.2.1.0", g(0));
    f.set(apc + "4.1.1.0", i(3));
    f.set(apc + "4.2.3.0", g(35));
    f.set(apc + "7.2.3.0", i(1));
    const auto status = UPSReader::read(f);
    EXPECT_EQ(status.protocolName, "APC PowerNet");
    EXPECT_EQ(status.manufacturer, "APC");
    EXPECT_EQ(status.model, "Smart-UPS 1500");
    EXPECT_EQ(status.source, UPSStatus::Source::battery);
    EXPECT_EQ(status.battery, UPSStatus::Battery::fault);  // the replace indicator
    EXPECT_EQ(status.charge, 87);
    EXPECT_EQ(status.runtimeMinutes, 30);
    EXPECT_EQ(status.secondsOnBattery, 120);
    EXPECT_EQ(status.load, (std::vector<double>{35}));
    EXPECT_EQ(status.inputVoltage, (std::vector<double>{0}));
    EXPECT_EQ(status.alarms, (std::vector<std::string>{"Akku defekt – tauschen", "Batteriebetrieb"}));
    EXPECT_EQ(status.alarmCount, 2);
    ASSERT_TRUE(status.batteryReplaced);
    EXPECT_EQ(status.batteryReplaced, UPSReader::day("20221119"));
    EXPECT_EQ(status.batteryReplaceDue, UPSReader::day("20260501"));
}

TEST(UPSReaderFake, FailuresTellAnsweringDevicesFromSilentOnes) {
    Source answers;
    answers.set("1.3.6.1.2.1.1.3.0", t(1));
    try {
        UPSReader::read(answers);
        FAIL() << "no UPS data";
    } catch (const UPSReader::Failure& failure) {
        EXPECT_STREQ(failure.what(), "Gerät antwortet, liefert aber weder UPS-MIB (RFC 1628) noch APC-PowerNet-Daten");
    }

    Source silent;
    silent.setSilent(true);
    try {
        UPSReader::read(silent);
        FAIL() << "silent device";
    } catch (const qv::NetError& error) {
        EXPECT_EQ(error.kind(), qv::NetError::Kind::timeout);
    }
    EXPECT_EQ(silent.requests(), 1);  // one time-out, not three
}

TEST(UPSReaderTexts, AlarmTextsCoveredAlarmsAndDays) {
    EXPECT_EQ(UPSReader::alarmText("1.3.6.1.2.1.33.1.6.3.1"), "Akku defekt – tauschen");
    EXPECT_EQ(UPSReader::alarmText(".1.3.6.1.2.1.33.1.6.3.16"), "Lüfter defekt");
    EXPECT_EQ(UPSReader::alarmText("1.3.6.1.2.1.33.1.6.3.2"), "Batteriebetrieb");
    EXPECT_EQ(UPSReader::alarmText("1.3.6.1.2.1.33.1.6.3.25"), "Herstelleralarm 1.3.6.1.2.1.33.1.6.3.25");
    EXPECT_EQ(UPSReader::alarmText("1.3.6.1.4.1.2254.9"), "Herstelleralarm 1.3.6.1.4.1.2254.9");
    for (int n = 1; n <= 24; ++n) EXPECT_FALSE(UPSReader::wellKnownAlarm(n).empty()) << n;
    EXPECT_TRUE(UPSReader::wellKnownAlarm(25).empty());

    EXPECT_EQ(UPSReader::coveredAlarms(), (std::set<std::string>{"Batteriebetrieb", "Akku fast leer", "Akku leer", "Bypass",
                                                                  "Selbsttest läuft"}));

    const auto day = UPSReader::day("  20221119 ");
    ASSERT_TRUE(day);
    const std::time_t seconds = static_cast<std::time_t>(qv::toUnixSeconds(*day));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    EXPECT_EQ(local.tm_year + 1900, 2022);
    EXPECT_EQ(local.tm_mon + 1, 11);
    EXPECT_EQ(local.tm_mday, 19);
    EXPECT_EQ(local.tm_hour, 0);
    for (const char* bad : {"", "2022111", "202211190", "2022-11-", "20221319", "20230229", "abcdefgh", "+2022111"})
        EXPECT_FALSE(UPSReader::day(std::string(bad))) << bad;
    EXPECT_TRUE(UPSReader::day(std::string("20240229")));
    EXPECT_FALSE(UPSReader::day(std::nullopt));
}

TEST(TopologyReaderFake, MACTablesNeighboursAndOwnAddresses) {
    Source f;
    f.set("1.3.6.1.2.1.1.3.0", t(1));
    f.set("1.3.6.1.2.1.17.1.1.0", bytes({0x02, 0x4C, 0x58, 0x00, 0x20, 0x00}));
    f.set("1.3.6.1.2.1.2.2.1.6.1", bytes({0x02, 0x4C, 0x58, 0x00, 0x20, 0x01}));
    f.set("1.3.6.1.2.1.2.2.1.6.2", bytes({0, 0, 0, 0, 0, 0}));  // no address
    f.set("1.3.6.1.2.1.17.1.4.1.2.1", i(1));
    f.set("1.3.6.1.2.1.17.1.4.1.2.2", i(49));  // bridge port 2 is interface 49
    // BRIDGE-MIB table: two learned, one own; Q-BRIDGE adds one more and repeats one.
    f.set("1.3.6.1.2.1.17.4.3.1.2.2.67.65.77.0.1", i(1));
    f.set("1.3.6.1.2.1.17.4.3.1.3.2.67.65.77.0.1", i(3));
    f.set("1.3.6.1.2.1.17.4.3.1.2.2.68.65.78.0.7", i(2));
    f.set("1.3.6.1.2.1.17.4.3.1.2.2.76.88.0.32.0", i(0));
    f.set("1.3.6.1.2.1.17.4.3.1.3.2.76.88.0.32.0", i(4));  // self
    f.set("1.3.6.1.2.1.17.7.1.2.2.1.2.10.2.67.65.77.0.1", i(2));  // already known on port 1
    f.set("1.3.6.1.2.1.17.7.1.2.2.1.2.20.2.65.82.84.0.6", i(7));  // bridge port 7 has no interface
    // LLDP: one neighbour with a MAC chassis id, a MAC port id and a management address.
    const std::string rem = "1.0.8802.1.1.2.1.4.1.1.";
    f.set(rem + "4.0.1.1", i(4));
    f.set(rem + "5.0.1.1", bytes({0x02, 0x55, 0x42, 0x00, 0x21, 0x00}));
    f.set(rem + "7.0.1.1", bytes({0x02, 0x55, 0x42, 0x00, 0x21, 0x01}));
    f.set(rem + "9.0.1.1", s("SIM USW-Pro-24-PoE"));
    f.set("1.0.8802.1.1.2.1.4.2.1.3.0.1.1.1.4.127.0.0.21", i(2));
    f.set(rem + "4.0.15.2", i(7));
    f.set(rem + "5.0.15.2", s("GigaCore Bühne"));
    f.set(rem + "7.0.15.2", s("Port 15"));

    const auto topology = qv::TopologyReader::read(f);
    EXPECT_EQ(topology.macPorts, (std::map<std::string, std::int64_t>{
                                     {"02:43:41:4D:00:01", 1}, {"02:44:41:4E:00:07", 49}, {"02:41:52:54:00:06", 7}}));
    EXPECT_EQ(topology.ownMACs, (std::set<std::string>{"02:4C:58:00:20:00", "02:4C:58:00:20:01"}));
    ASSERT_EQ(topology.neighbors.size(), 2u);
    EXPECT_EQ(topology.neighbors[0], (qv::SwitchTopology::Neighbor{1, "SIM USW-Pro-24-PoE", "02:55:42:00:21:01",
                                                                   "02:55:42:00:21:00", "127.0.0.21"}));
    EXPECT_EQ(topology.neighbors[1], (qv::SwitchTopology::Neighbor{15, "", "Port 15", std::nullopt, std::nullopt}));

    f.setSilent(true);
    EXPECT_THROW(qv::TopologyReader::read(f), qv::NetError);
}

}  // namespace
