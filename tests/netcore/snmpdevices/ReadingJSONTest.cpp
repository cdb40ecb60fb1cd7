// JSON forms of the reading records: round trips in both date forms and tolerant decoding.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "platform/Clock.h"

namespace {

using nlohmann::json;
using qv::ReadingDates;
using qv::SwitchStatus;

// Whole milliseconds survive both date forms exactly enough for ==.
qv::Clock::WallTime at(double unixSeconds) { return *qv::fromUnixSeconds(unixSeconds); }

SwitchStatus fullReading() {
    SwitchStatus s;
    s.name = "SIM GigaCore FOH";
    s.description = "Luminex GigaCore 16Xt";
    s.vendor = "Luminex";
    s.software = "2.9.1";
    s.serial = "LX16";
    s.maProduct = "grandMA3 full-size";
    s.maModel = "grandMA3 full-size";
    s.maClass = "console";
    s.maSoftwareProcess = "app_gma3";
    s.hostCPU = "Intel(R) Core(TM) i5-6500TE CPU";
    s.hostMemoryGB = 8;
    s.uptime = 263200.5;
    SwitchStatus::Port p(1, "Port 1", "Uplink", true, true, 1000, 18446744073709551615ull, 2, 3);
    p.label = "U";
    p.mac = "02:4C:58:00:20:01";
    p.inMulticast = 4;
    p.outMulticast = 5;
    p.countersTime = at(1'700'000'000.25);
    p.multicastTime = at(1'700'000'000.5);
    p.inDiscards = 6;
    p.outDiscards = 7;
    p.outErrors = 8;
    p.discardsTime = at(1'700'000'001);
    p.discardsPerMin = 1.5;
    p.outErrorsPerMin = 0;
    p.poeDelivering = true;
    p.poeWatts = 12.5;
    p.neighbor = "SIM USW";
    p.pvid = 1;
    p.vlans = {1, 10};
    p.tagged = {10};
    p.stpState = 5;
    s.ports = {p, SwitchStatus::Port(2, "Port 2", "", false, true, 0, 0, 0, 0)};
    s.aggregates = {SwitchStatus::Port(100, "Po1", "", true, true, 2000, 1, 1, 0)};
    s.temperatures = {{"CPU", 52.5}, {"Board", -273}};
    s.coreTemperatures = std::vector<SwitchStatus::Sensor>{{"Core 0", 50}};
    s.cpuCores = std::vector<double>{10, 20.5};
    s.poeBudgetW = 240;
    s.poeUsedW = 37.4;
    s.cpuPercent = 14;
    s.memoryPercent = 40.5;
    s.fans = {{"Lüfter 1", true, "ok", 5200}, {"Lüfter 2", false, "Fehler", std::nullopt}};
    s.powerSupplies = {{"Netzteil 1", true, "ok", std::nullopt}};
    s.wlans = {{"Show-Crew", "5 GHz", 44, 12}};
    s.vlans = {{1, "Management"}, {10, "MA-Net"}};
    s.custom = {{"Temp CPU", "47,3"}};
    s.maSoftwareRunning = true;
    qv::HostHealth host;
    host.disks = {{1552, "SCSI disk (/dev/sda)", 312500000, 2, 0}};
    host.fileSystems = {{"/", false, 64e9, 24e9}, {"/data", true, std::nullopt, std::nullopt}};
    host.clockOffset = -1.25;
    host.wallClockOffset = 3600;
    host.responseTime = 0.012;
    s.host = host;
    s.isCiscoSB = true;
    s.usesHC = false;
    s.usesHighSpeed = false;
    s.time = at(1'700'000'002);
    return s;
}

TEST(ReadingJSON, SwitchStatusRoundTripsInBothDateForms) {
    const SwitchStatus s = fullReading();
    for (const auto form : {ReadingDates::referenceSeconds, ReadingDates::unixSeconds}) {
        const json j = s.toJSON(form);
        const auto back = SwitchStatus::fromJSON(json::parse(j.dump()), form);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
    const json reference = s.toJSON();
    EXPECT_DOUBLE_EQ(reference.at("time").get<double>(), 1'700'000'002.0 - 978'307'200.0);
    EXPECT_DOUBLE_EQ(s.toJSON(ReadingDates::unixSeconds).at("time").get<double>(), 1'700'000'002.0);
    EXPECT_EQ(reference.at("ports").at(0).at("inOctets").get<std::uint64_t>(), 18446744073709551615ull);
    // Absent optional values are left out.
    EXPECT_FALSE(reference.at("ports").at(1).contains("pvid"));
    EXPECT_FALSE(reference.at("fans").at(1).contains("rpm"));
    EXPECT_FALSE(SwitchStatus().toJSON().contains("host"));
}

TEST(ReadingJSON, SwitchStatusDecodingIsTolerant) {
    json j = fullReading().toJSON();
    j["name"] = 42;                        // wrong kind: default
    j["uptime"] = "lange";                 // wrong kind: default
    j["usesHC"] = nullptr;                 // null: default (true)
    j["ports"][0]["speedMbit"] = "schnell";
    j["ports"][0]["pvid"] = 1.5;           // not a whole number
    j["ports"].push_back("kein Port");     // dropped
    j["ports"][1]["vlans"] = json::array({1, "x", 20});
    j["temperatures"][0]["celsius"] = "nan";  // the mirror's text for NaN
    j["fans"] = json::object();            // not a list: empty
    j.erase("vlans");
    const auto s = SwitchStatus::fromJSON(j);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "");
    EXPECT_EQ(s->uptime, 0);
    EXPECT_TRUE(s->usesHC);
    ASSERT_EQ(s->ports.size(), 2u);
    EXPECT_EQ(s->ports[0].speedMbit, 0);
    EXPECT_EQ(s->ports[0].name, "Port 1");
    EXPECT_FALSE(s->ports[0].pvid);
    EXPECT_EQ(s->ports[1].vlans, (std::vector<int>{1, 20}));
    EXPECT_TRUE(std::isnan(s->temperatures[0].celsius));
    EXPECT_TRUE(s->fans.empty());
    EXPECT_TRUE(s->vlans.empty());
    EXPECT_EQ(s->host->fileSystems.size(), 2u);

    EXPECT_FALSE(SwitchStatus::fromJSON(json::array()));
    EXPECT_TRUE(SwitchStatus::fromJSON(json::object()));
    // Non-finite numbers are written as texts, since JSON has none.
    SwitchStatus odd;
    odd.cpuPercent = std::numeric_limits<double>::infinity();
    EXPECT_EQ(odd.toJSON().at("cpuPercent"), "inf");
}

TEST(ReadingJSON, UPSStatusUsesRawValuesAndRoundTrips) {
    qv::UPSStatus ups;
    ups.protocolName = "UPS-MIB (RFC 1628)";
    ups.manufacturer = "Quorvantis Simulator";
    ups.model = "SIM USV 10 kVA 3/3";
    ups.source = qv::UPSStatus::Source::battery;
    ups.battery = qv::UPSStatus::Battery::low;
    ups.charge = 18;
    ups.runtimeMinutes = 4;
    ups.secondsOnBattery = 120;
    ups.batteryVoltage = 208.2;
    ups.batteryTemperature = 24;
    ups.inputVoltage = {0, 0, 0};
    ups.inputFrequency = 0;
    ups.outputVoltage = {230, 230, 230};
    ups.outputCurrent = {15.1, 15.5, 16};
    ups.outputPowerW = {3120, 3210, 3300};
    ups.outputFrequency = 50;
    ups.load = {104, 107, 110};
    ups.alarmCount = 2;
    ups.alarms = {"Batteriebetrieb", "Akku fast leer"};
    ups.ratedVA = 10000;
    ups.selfTest = qv::UPSStatus::SelfTest::passed;
    ups.batteryReplaced = at(1'668'816'000);
    ups.batteryReplaceDue = at(1'763'510'400);
    ups.time = at(1'700'000'000);
    const json j = ups.toJSON();
    EXPECT_EQ(j.at("source"), "Batteriebetrieb");
    EXPECT_EQ(j.at("battery"), "schwach");
    EXPECT_EQ(j.at("selfTest"), "passed");
    for (const auto form : {ReadingDates::referenceSeconds, ReadingDates::unixSeconds})
        EXPECT_EQ(qv::UPSStatus::fromJSON(json::parse(ups.toJSON(form).dump()), form), ups);

    json bad = j;
    bad["source"] = "Mondbetrieb";  // unknown raw value: the default
    bad["selfTest"] = 3;
    bad["load"] = json::array({50, "hoch", 60});
    bad["charge"] = "voll";
    const auto decoded = qv::UPSStatus::fromJSON(bad);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->source, qv::UPSStatus::Source::unknown);
    EXPECT_EQ(decoded->battery, qv::UPSStatus::Battery::low);
    EXPECT_FALSE(decoded->selfTest);
    EXPECT_EQ(decoded->load, (std::vector<double>{50, 60}));
    EXPECT_FALSE(decoded->charge);
    EXPECT_FALSE(qv::UPSStatus::fromJSON(json("USV")));
}

TEST(ReadingJSON, SwitchTopologyKeysAndTolerance) {
    qv::SwitchTopology t;
    t.macPorts = {{"02:43:41:4D:00:01", 1}, {"02:44:41:4E:00:07", 7}};
    t.neighbors = {{1, "SIM USW-Pro-24-PoE", "Port 1", "02:55:42:00:21:00", "127.0.0.21"},
                   {15, "GigaCore Bühne", "Port 15", std::nullopt, std::nullopt}};
    t.ownMACs = {"02:4C:58:00:20:00", "02:4C:58:00:20:01"};
    t.time = at(1'700'000'000);
    const json j = t.toJSON(ReadingDates::unixSeconds);
    EXPECT_EQ(j.size(), 4u);
    for (const char* key : {"macPorts", "neighbors", "ownMACs", "time"}) EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.at("macPorts").at("02:44:41:4E:00:07"), 7);
    EXPECT_EQ(qv::SwitchTopology::fromJSON(j, ReadingDates::unixSeconds), t);

    json bad = j;
    bad["macPorts"]["02:00:00:00:00:09"] = "Port 9";  // dropped
    bad["neighbors"].push_back(17);                     // dropped
    bad["ownMACs"] = "02:4C:58:00:20:00";               // not a list: empty
    const auto decoded = qv::SwitchTopology::fromJSON(bad, ReadingDates::unixSeconds);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->macPorts, t.macPorts);
    EXPECT_EQ(decoded->neighbors, t.neighbors);
    EXPECT_TRUE(decoded->ownMACs.empty());
}

}  // namespace
