// The switch and host readers against an SNMP agent in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeSNMPSource.h"
#include "NetCore/net/NetError.h"
#include "NetCore/snmpdevices/HostHealthReader.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "platform/Clock.h"

namespace {

using namespace fake;
using qv::SwitchReader;
using qv::SwitchStatus;

const std::string ifTable = "1.3.6.1.2.1.2.2.1.";
const std::string ifXTable = "1.3.6.1.2.1.31.1.1.1.";

void setPort(Source& f, int index, const std::string& name, int type, bool up, std::uint64_t in) {
    const std::string n = std::to_string(index);
    f.set(ifTable + "2." + n, s("GigabitEthernet" + n));
    f.set(ifTable + "3." + n, i(type));
    f.set(ifTable + "5." + n, g(1'000'000'000));
    f.set(ifTable + "6." + n, bytes({0x00, 0x1B, 0x54, 0xAA, 0x00, static_cast<std::uint8_t>(index)}));
    f.set(ifTable + "7." + n, i(1));
    f.set(ifTable + "8." + n, i(up ? 1 : 2));
    f.set(ifTable + "10." + n, c(in % 4294967296));
    f.set(ifTable + "13." + n, c(10 * index));  // discard columns: never part of a full read
    f.set(ifTable + "14." + n, c(index));
    f.set(ifTable + "16." + n, c(2 * in % 4294967296));
    f.set(ifTable + "19." + n, c(5 * index));
    f.set(ifTable + "20." + n, c(index));
    f.set(ifXTable + "1." + n, s(name));
    f.set(ifXTable + "6." + n, c(in));
    f.set(ifXTable + "8." + n, c(100 + index));
    f.set(ifXTable + "10." + n, c(2 * in));
    f.set(ifXTable + "12." + n, c(200 + index));
    f.set(ifXTable + "15." + n, g(up ? 1000 : 0));
    f.set(ifXTable + "18." + n, s(index == 1 ? "Uplink FOH" : ""));
}

// A small Cisco small-business switch: four ports, a port channel, a VLAN interface, a loopback.
void ciscoSwitch(Source& f) {
    f.set("1.3.6.1.2.1.1.1.0", s("SG350-28 28-Port Gigabit Managed Switch"));
    f.set("1.3.6.1.2.1.1.2.0", o("1.3.6.1.4.1.9.6.1.95.28.5"));
    f.set("1.3.6.1.2.1.1.3.0", t(12'345'600));
    f.set("1.3.6.1.2.1.1.5.0", s("SW-FOH"));
    setPort(f, 1, "gi1", 6, true, 5'000'000'000ull);
    setPort(f, 2, "gi2", 6, true, 1000);
    setPort(f, 3, "gi3", 6, false, 0);
    setPort(f, 4, "gi4", 6, true, 2000);
    setPort(f, 1000, "Po1", 161, true, 7000);
    setPort(f, 100, "Vlan1", 136, true, 0);
    setPort(f, 200, "lo", 24, true, 0);
    // Bridge ports 1-4 are the ports, 5 the channel.
    for (int bp = 1; bp <= 4; ++bp) f.set("1.3.6.1.2.1.17.1.4.1.2." + std::to_string(bp), i(bp));
    f.set("1.3.6.1.2.1.17.1.4.1.2.5", i(1000));
    for (int bp = 1; bp <= 5; ++bp) f.set("1.3.6.1.2.1.17.2.15.1.3." + std::to_string(bp), i(bp == 2 ? 2 : 5));
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.1.1", s("default"));
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.1.20", s(""));
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.2.1", bytes({0xD0}));   // ports 1, 2, 4
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.2.20", bytes({0xC0}));  // ports 1, 2
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.4.1", bytes({0x90}));   // 1 and 4 untagged
    f.set("1.3.6.1.2.1.17.7.1.4.3.1.4.20", bytes({0x40}));  // 2 untagged
    f.set("1.3.6.1.2.1.17.7.1.4.5.1.1.1", g(1));
    f.set("1.3.6.1.2.1.17.7.1.4.5.1.1.2", g(20));
    f.set("1.3.6.1.2.1.17.7.1.4.5.1.1.3", g(30));
    f.set("1.3.6.1.2.1.17.7.1.4.5.1.1.4", g(1));
    // LLDP: local port 1 is gi4 by name; local port 2 has no name (an interface index).
    f.set("1.0.8802.1.1.2.1.3.7.1.2.1", i(5));
    f.set("1.0.8802.1.1.2.1.3.7.1.3.1", s("gi4"));
    f.set("1.0.8802.1.1.2.1.4.1.1.9.0.1.1", s("AP-Bühne"));
    f.set("1.0.8802.1.1.2.1.4.1.1.9.0.2.3", s("SW-Saal"));
    f.set("1.0.8802.1.1.2.1.4.1.1.9.0.9.1", s("nirgends"));
    // PoE: budget and consumption, ports 1 and 2, the power of port 1 in mW.
    f.set("1.3.6.1.2.1.105.1.3.1.1.2.1", g(370));
    f.set("1.3.6.1.2.1.105.1.3.1.1.4.1", g(42));
    f.set("1.3.6.1.2.1.105.1.1.1.6.1.1", i(3));
    f.set("1.3.6.1.2.1.105.1.1.1.6.1.2", i(2));
    f.set("1.3.6.1.4.1.9.9.402.1.2.1.9.1.1", g(15400));
    // ENTITY: chassis, power supply, fan (failed), temperature sensor.
    const std::string ent = "1.3.6.1.2.1.47.1.1.1.1.";
    f.set(ent + "5.1", i(3));
    f.set(ent + "7.1", s("SG350-28"));
    f.set(ent + "10.1", s("2.5.9.54"));
    f.set(ent + "11.1", s("PSZ20231XYZ"));
    f.set(ent + "12.1", s("Cisco"));
    f.set(ent + "5.2", i(6));
    f.set(ent + "7.2", s("PS1"));
    f.set(ent + "5.3", i(7));
    f.set(ent + "7.3", s("Fan 1"));
    f.set(ent + "5.4", i(8));
    f.set(ent + "7.4", s("Board"));
    f.set("1.3.6.1.2.1.131.1.1.1.3.2", i(3));
    f.set("1.3.6.1.2.1.131.1.1.1.3.3", i(2));
    const std::string sensor = "1.3.6.1.2.1.99.1.1.1.";
    for (const auto& [index, type, value, oper] : std::vector<std::tuple<int, int, int, int>>{{3, 10, 0, 3}, {4, 8, 452, 1}}) {
        const std::string n = std::to_string(index);
        f.set(sensor + "1." + n, i(type));
        f.set(sensor + "2." + n, i(9));
        f.set(sensor + "3." + n, i(type == 8 ? 1 : 0));
        f.set(sensor + "4." + n, i(value));
        f.set(sensor + "5." + n, i(oper));
    }
    f.set("1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", g(17));
    f.set("1.3.6.1.4.1.9.9.48.1.1.1.5.1", g(60));
    f.set("1.3.6.1.4.1.9.9.48.1.1.1.6.1", g(40));
}

const SwitchStatus::Port& port(const SwitchStatus& status, std::int64_t index) {
    for (const auto& p : status.ports)
        if (p.index == index) return p;
    for (const auto& p : status.aggregates)
        if (p.index == index) return p;
    throw std::runtime_error("no port " + std::to_string(index));
}

class SwitchReaderFake : public ::testing::Test {
protected:
    qv::FakeClock clock;
    qv::ScopedClock use{clock};
};

TEST_F(SwitchReaderFake, FullReadOfASwitch) {
    Source f(uniqueHost("10.1.0.1"));
    ciscoSwitch(f);
    const auto status = SwitchReader::read(f);

    EXPECT_EQ(status.name, "SW-FOH");
    EXPECT_EQ(status.description, "SG350-28 28-Port Gigabit Managed Switch");
    EXPECT_EQ(status.vendor, "Cisco");
    EXPECT_TRUE(status.isCiscoSB);
    EXPECT_DOUBLE_EQ(status.uptime, 123456);
    EXPECT_EQ(status.software, "2.5.9.54");
    EXPECT_EQ(status.serial, "PSZ20231XYZ");
    EXPECT_EQ(status.time, clock.now());
    EXPECT_TRUE(status.usesHC);
    EXPECT_TRUE(status.usesHighSpeed);
    EXPECT_FALSE(status.host);
    EXPECT_TRUE(status.maProduct.empty());

    // Ports in index order; the channel apart; VLAN interface and loopback left out.
    ASSERT_EQ(status.ports.size(), 4u);
    ASSERT_EQ(status.aggregates.size(), 1u);
    EXPECT_EQ(status.aggregates[0].name, "Po1");
    const auto& gi1 = port(status, 1);
    EXPECT_EQ(gi1.name, "gi1");
    EXPECT_EQ(gi1.alias, "Uplink FOH");
    EXPECT_EQ(gi1.mac, "00:1B:54:AA:00:01");
    EXPECT_TRUE(gi1.up);
    EXPECT_TRUE(gi1.adminUp);
    EXPECT_EQ(gi1.speedMbit, 1000);
    EXPECT_EQ(gi1.inOctets, 5'000'000'000u);  // the 64-bit counter
    EXPECT_EQ(gi1.outOctets, 10'000'000'000u);
    EXPECT_EQ(gi1.inMulticast, 101u);
    EXPECT_EQ(gi1.errors, 1u);
    EXPECT_EQ(gi1.countersTime, clock.now());
    EXPECT_EQ(gi1.multicastTime, clock.now());
    EXPECT_FALSE(port(status, 3).up);
    for (const auto& p : status.ports) {
        EXPECT_FALSE(p.inDiscards) << p.name;
        EXPECT_FALSE(p.discardsTime) << p.name;
    }
    for (const auto& oid : f.asked()) EXPECT_FALSE(oid.starts_with(ifTable + "13.") || oid.starts_with(ifTable + "19.")) << oid;
    for (const auto& root : f.walked())
        for (const auto column : SwitchReader::discardColumns) EXPECT_NE(root, column);

    // VLANs, PVID, spanning tree.
    EXPECT_EQ(gi1.vlans, (std::vector<int>{1, 20}));
    EXPECT_EQ(gi1.tagged, (std::vector<int>{20}));
    EXPECT_TRUE(gi1.isTrunk());
    EXPECT_EQ(port(status, 2).tagged, (std::vector<int>{1}));
    EXPECT_EQ(port(status, 2).pvid, 20);
    EXPECT_EQ(port(status, 4).vlans, (std::vector<int>{1}));
    EXPECT_FALSE(port(status, 4).isTrunk());
    EXPECT_EQ(port(status, 3).pvid, 30);
    ASSERT_EQ(status.vlans.size(), 3u);
    EXPECT_EQ(status.vlans[0], (SwitchStatus::VLAN{1, "default"}));
    EXPECT_EQ(status.vlans[1], (SwitchStatus::VLAN{20, "VLAN 20"}));
    EXPECT_EQ(status.vlans[2], (SwitchStatus::VLAN{30, "VLAN 30"}));
    EXPECT_EQ(port(status, 2).stpState, 2);
    EXPECT_TRUE(port(status, 2).stpBlocked());
    EXPECT_EQ(port(status, 1000).stpState, 5);  // bridge port 5 is the channel

    // LLDP by port name and by interface index; unknown local ports are dropped.
    EXPECT_EQ(port(status, 4).neighbor, "AP-Bühne");
    EXPECT_EQ(port(status, 2).neighbor, "SW-Saal");
    EXPECT_FALSE(gi1.neighbor);

    // PoE.
    EXPECT_EQ(status.poeBudgetW, 370);
    EXPECT_EQ(status.poeUsedW, 42);
    EXPECT_EQ(gi1.poeDelivering, true);
    EXPECT_DOUBLE_EQ(*gi1.poeWatts, 15.4);
    EXPECT_EQ(port(status, 2).poeDelivering, false);
    EXPECT_FALSE(port(status, 3).poeDelivering);

    // Environment and load.
    ASSERT_EQ(status.temperatures.size(), 1u);
    EXPECT_EQ(status.temperatures[0].name, "Board");
    EXPECT_DOUBLE_EQ(status.temperatures[0].celsius, 45.2);
    ASSERT_EQ(status.fans.size(), 1u);
    EXPECT_EQ(status.fans[0], (SwitchStatus::Component{"Fan 1", false, "Fehler", 0.0}));
    ASSERT_EQ(status.powerSupplies.size(), 1u);
    EXPECT_EQ(status.powerSupplies[0], (SwitchStatus::Component{"PS1", true, "ok", std::nullopt}));
    EXPECT_EQ(status.cpuPercent, 17);
    EXPECT_EQ(status.memoryPercent, 60);
    EXPECT_FALSE(status.cpuCores);
}

TEST_F(SwitchReaderFake, RefreshReadsCountersOfPortsThatHadLink) {
    Source f(uniqueHost("10.1.0.2"));
    ciscoSwitch(f);
    const auto previous = SwitchReader::read(f);
    clock.advance(std::chrono::seconds(10));
    f.set(ifTable + "8.3", i(1));  // gi3 comes up
    f.set(ifXTable + "6.1", c(5'000'100'000ull));
    f.set(ifXTable + "6.3", c(777));
    f.set(ifXTable + "8.1", c(999));
    f.set(ifXTable + "18.2", s("Kamera"));
    f.set("1.3.6.1.2.1.1.3.0", t(12'346'600));
    f.clearAsked();

    const auto quick = SwitchReader::refresh(f, previous, false);
    EXPECT_EQ(quick.time, clock.now());
    EXPECT_DOUBLE_EQ(quick.uptime, 123466);
    EXPECT_EQ(quick.ports.size(), previous.ports.size());
    EXPECT_EQ(port(quick, 1).inOctets, 5'000'100'000u);
    EXPECT_EQ(port(quick, 1).countersTime, clock.now());
    EXPECT_EQ(port(quick, 1).inMulticast, 101u);  // no multicast asked
    EXPECT_EQ(port(quick, 1).multicastTime, previous.time);
    EXPECT_TRUE(port(quick, 3).up);
    EXPECT_EQ(port(quick, 3).inOctets, 0u);  // had no link: counters not asked
    EXPECT_EQ(port(quick, 2).alias, "Kamera");
    EXPECT_EQ(port(quick, 1).vlans, port(previous, 1).vlans);  // kept from the previous reading
    EXPECT_EQ(quick.temperatures, previous.temperatures);
    for (const auto& oid : f.asked()) {
        EXPECT_NE(oid, ifXTable + "6.3");
        EXPECT_FALSE(oid.starts_with(ifTable + "13.")) << oid;
    }
    for (const auto& p : quick.ports) EXPECT_FALSE(p.discardsTime);

    const auto withMulticast = SwitchReader::refresh(f, previous, true);
    EXPECT_EQ(port(withMulticast, 1).inMulticast, 999u);
    EXPECT_EQ(port(withMulticast, 1).multicastTime, clock.now());
    // The discard query follows: every port with link now, gi3 included.
    EXPECT_EQ(port(withMulticast, 3).inDiscards, 30u);
    EXPECT_EQ(port(withMulticast, 1).outDiscards, 5u);
    EXPECT_EQ(port(withMulticast, 4).outErrors, 4u);
    EXPECT_EQ(port(withMulticast, 1).discardsTime, clock.now());

    f.setSilent(true);
    EXPECT_THROW(SwitchReader::refresh(f, previous, true), qv::NetError);
}

TEST_F(SwitchReaderFake, DiscardQueryRemembersMissingColumns) {
    Source f(uniqueHost("10.1.0.3"));
    ciscoSwitch(f);
    auto status = SwitchReader::read(f);

    // ifOutDiscards is missing: noted, the other two are delivered.
    f.eraseBelow(ifTable + "19");
    f.clearAsked();
    auto first = status;
    SwitchReader::readDiscards(f, first);
    EXPECT_EQ(port(first, 1).inDiscards, 10u);
    EXPECT_FALSE(port(first, 1).outDiscards);
    EXPECT_EQ(port(first, 1).outErrors, 1u);
    EXPECT_FALSE(port(first, 3).discardsTime);  // no link: not asked
    for (const auto& oid : f.asked()) EXPECT_FALSE(oid.ends_with(".3")) << oid;
    EXPECT_FALSE(SwitchReader::discardsSkipped(f.host()));

    f.clearAsked();
    auto second = status;
    SwitchReader::readDiscards(f, second);
    for (const auto& oid : f.asked()) EXPECT_FALSE(oid.starts_with(ifTable + "19.")) << oid;
    EXPECT_EQ(f.asked().size(), 6u);  // 3 ports with link x 2 columns

    // Thirty minutes later the column is asked again.
    clock.advance(std::chrono::seconds(1801));
    f.set(ifTable + "19.1", c(5));
    f.clearAsked();
    auto third = status;
    SwitchReader::readDiscards(f, third);
    EXPECT_EQ(f.asked().size(), 9u);
    EXPECT_EQ(port(third, 1).outDiscards, 5u);
}

TEST_F(SwitchReaderFake, DiscardQueryBacksOffWhenNothingOrAFailureComesBack) {
    Source none(uniqueHost("10.1.0.4"));
    ciscoSwitch(none);
    const auto status = SwitchReader::read(none);
    for (const auto column : SwitchReader::discardColumns) none.eraseBelow(std::string(column));
    auto copy = status;
    SwitchReader::readDiscards(none, copy);
    for (const auto& p : copy.ports) EXPECT_FALSE(p.discardsTime);
    EXPECT_TRUE(SwitchReader::discardsSkipped(none.host()));
    none.clearAsked();
    SwitchReader::readDiscards(none, copy);
    EXPECT_TRUE(none.asked().empty());

    Source failing(uniqueHost("10.1.0.5"));
    ciscoSwitch(failing);
    failing.failGets(true);
    copy = status;
    SwitchReader::readDiscards(failing, copy);
    for (const auto& p : copy.ports) EXPECT_FALSE(p.discardsTime);
    EXPECT_TRUE(SwitchReader::discardsSkipped(failing.host()));
    clock.advance(std::chrono::seconds(1800));
    EXPECT_TRUE(SwitchReader::discardsSkipped(failing.host()));  // exactly 1800 s still counts
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(SwitchReader::discardsSkipped(failing.host()));

    // A negative answer is no count, but the column did answer.
    Source negative(uniqueHost("10.1.0.6"));
    ciscoSwitch(negative);
    negative.set(ifTable + "13.1", i(-5));
    copy = status;
    SwitchReader::readDiscards(negative, copy);
    EXPECT_FALSE(port(copy, 1).inDiscards);
    EXPECT_EQ(port(copy, 1).outDiscards, 5u);
    EXPECT_EQ(port(copy, 2).inDiscards, 20u);
}

TEST_F(SwitchReaderFake, FailuresOfTheFirstRequestAndLaterOnes) {
    Source silent(uniqueHost("10.1.0.7"));
    ciscoSwitch(silent);
    silent.setSilent(true);
    EXPECT_THROW(SwitchReader::read(silent), qv::NetError);

    // A device that stops answering after the system group: one time-out, then nothing more asked.
    Source tired(uniqueHost("10.1.0.8"));
    ciscoSwitch(tired);
    tired.answerOnly(3);
    const auto status = SwitchReader::read(tired);
    EXPECT_EQ(status.name, "SW-FOH");
    EXPECT_EQ(tired.requests(), 4);

    // A refused table is left out, the rest is read.
    Source picky(uniqueHost("10.1.0.9"));
    ciscoSwitch(picky);
    picky.refuseWalk("1.3.6.1.2.1.47.1.1.1.1.5");
    picky.refuseWalk("1.3.6.1.2.1.99.1.1.1.1");
    const auto partial = SwitchReader::read(picky);
    EXPECT_EQ(partial.ports.size(), 4u);
    EXPECT_TRUE(partial.temperatures.empty());
    EXPECT_EQ(partial.vendor, "Cisco");  // from the description now
}

TEST_F(SwitchReaderFake, ExtraValuesWithFactorsAndMisses) {
    Source f(uniqueHost("10.1.0.10"));
    ciscoSwitch(f);
    f.set("1.3.6.1.4.1.9.9.1.0", i(473));
    f.set("1.3.6.1.4.1.9.9.2.0", s("Zweig A"));
    const auto extra = SwitchReader::ExtraOID::parse(
        "Temp CPU = .1.3.6.1.4.1.9.9.1.0 * 0,1\nName = 1.3.6.1.4.1.9.9.2.0\nFehlt = 1.3.6.1.4.1.9.9.3.0\n"
        "Kaputt = x.1.2.3\nGanz = 1.3.6.1.4.1.9.9.1.0 * 2");
    const auto status = SwitchReader::read(f, extra);
    ASSERT_EQ(status.custom.size(), 5u);
    EXPECT_EQ(status.custom[0], (SwitchStatus::CustomValue{"Temp CPU", "47,3"}));
    EXPECT_EQ(status.custom[1], (SwitchStatus::CustomValue{"Name", "Zweig A"}));
    EXPECT_EQ(status.custom[2], (SwitchStatus::CustomValue{"Fehlt", "–"}));
    EXPECT_EQ(status.custom[3], (SwitchStatus::CustomValue{"Kaputt", "–"}));
    EXPECT_EQ(status.custom[4], (SwitchStatus::CustomValue{"Ganz", "946"}));
}

// A Windows computer: host data instead of bridge tables.
void windowsHost(Source& f, std::vector<std::uint8_t> date) {
    f.set("1.3.6.1.2.1.1.1.0", s("Hardware: Intel64 Family 6 Model 158 Stepping 10 AT/AT COMPATIBLE - Software: Windows Version 6.3"));
    f.set("1.3.6.1.2.1.1.2.0", o("1.3.6.1.4.1.311.1.1.3.1.1"));
    f.set("1.3.6.1.2.1.1.3.0", t(100));
    f.set("1.3.6.1.2.1.1.5.0", s("REGIE-PC"));
    setPort(f, 1, "ethernet_32768", 6, true, 5000);
    setPort(f, 2, "loopback_0", 24, true, 0);
    f.set("1.3.6.1.2.1.25.1.2.0", SNMPValue::string(std::span<const std::uint8_t>(date)));
    f.set("1.3.6.1.2.1.25.2.2.0", i(16'318'000));
    const std::string dev = "1.3.6.1.2.1.25.3.2.1.";
    f.set(dev + "2.196608", o("1.3.6.1.2.1.25.3.1.3"));
    f.set(dev + "3.196608", s("GenuineIntel: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    f.set(dev + "2.196609", o("1.3.6.1.2.1.25.3.1.3"));
    f.set(dev + "3.196609", s("GenuineIntel: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    f.set(dev + "2.1552", o("1.3.6.1.2.1.25.3.1.6"));
    f.set(dev + "3.1552", s("SCSI disk (/dev/sda)"));
    f.set(dev + "5.1552", i(3));
    f.set(dev + "6.1552", c(4));
    f.set("1.3.6.1.2.1.25.3.6.1.4.1552", i(500'000'000));
    f.set("1.3.6.1.2.1.25.3.3.1.2.196608", i(20));
    f.set("1.3.6.1.2.1.25.3.3.1.2.196609", i(40));
    const std::string storage = "1.3.6.1.2.1.25.2.3.1.";
    f.set(storage + "2.1", o("1.3.6.1.2.1.25.2.1.2"));
    f.set(storage + "3.1", s("Physical Memory"));
    f.set(storage + "4.1", i(65536));
    f.set(storage + "5.1", i(4000));
    f.set(storage + "6.1", i(1000));
    f.set(storage + "2.2", o("1.3.6.1.2.1.25.2.1.4"));
    f.set(storage + "3.2", s("C:\\ Label:System  Serial Number 1a2b3c4d"));
    f.set(storage + "4.2", i(4096));
    f.set(storage + "5.2", i(1000));
    f.set(storage + "6.2", i(250));
    f.set("1.3.6.1.2.1.25.4.2.1.2.4", s("System"));
    f.set("1.3.6.1.2.1.25.4.2.1.2.812", s("grandMA2 onPC.exe"));
}

TEST_F(SwitchReaderFake, ComputersGetTheirHostData) {
    // 2024-01-01 01:00:10 at UTC+1, i.e. ten seconds after the fake clock's start.
    Source f(uniqueHost("10.1.0.11"));
    windowsHost(f, {0x07, 0xE8, 1, 1, 1, 0, 10, 0, '+', 1, 0});
    const auto status = SwitchReader::read(f);
    EXPECT_EQ(status.vendor, "Microsoft");
    EXPECT_TRUE(status.isComputer());
    ASSERT_TRUE(status.host);
    const auto& host = *status.host;
    EXPECT_EQ(status.hostCPU, "Intel(R) Core(TM) i7-8700 CPU");
    EXPECT_EQ(status.hostMemoryGB, 16);
    EXPECT_EQ(status.hardwareSummary(), "Intel(R) Core(TM) i7-8700 CPU (Intel 8. Gen) · 16 GB");
    EXPECT_EQ(status.cpuPercent, 30);
    EXPECT_EQ(status.cpuCores, (std::vector<double>{20, 40}));
    EXPECT_EQ(status.memoryPercent, 25);
    EXPECT_EQ(status.maSoftwareRunning, true);
    EXPECT_EQ(status.maSoftwareProcess, "grandMA2 onPC.exe");
    EXPECT_EQ(status.ports.size(), 2u);  // a host keeps every interface
    ASSERT_EQ(host.disks.size(), 1u);
    EXPECT_EQ(host.disks[0].shortName(), "sda");
    EXPECT_EQ(host.disks[0].status, 3);
    EXPECT_EQ(host.disks[0].capacityKB, 500'000'000);
    EXPECT_EQ(host.disks[0].errors, 4);
    ASSERT_EQ(host.fileSystems.size(), 1u);
    EXPECT_EQ(host.fileSystems[0].mount, "C:\\");
    EXPECT_EQ(host.fileSystems[0].sizeBytes, 4096.0 * 1000);
    EXPECT_EQ(host.fileSystems[0].usedBytes, 4096.0 * 250);
    ASSERT_TRUE(host.clockOffset);
    EXPECT_DOUBLE_EQ(*host.clockOffset, 10);
    EXPECT_TRUE(host.wallClockOffset);
    for (const auto& root : f.walked()) EXPECT_FALSE(root.starts_with("1.3.6.1.2.1.17.")) << root;

    // Without a zone the date is read in this computer's zone: both offsets agree.
    Source plain(uniqueHost("10.1.0.12"));
    windowsHost(plain, {0x07, 0xE8, 1, 1, 1, 0, 10, 0});
    const auto local = SwitchReader::read(plain);
    EXPECT_EQ(local.host->clockOffset, local.host->wallClockOffset);

    // No process table: not determined.
    plain.eraseBelow("1.3.6.1.2.1.25.4.2.1.2");
    EXPECT_FALSE(SwitchReader::read(plain).maSoftwareRunning);
}

TEST_F(SwitchReaderFake, MADevicesAndAccessPoints) {
    Source ma(uniqueHost("10.1.0.13"));
    ma.set("1.3.6.1.2.1.1.1.0", s("MA Lighting grandMA3 full-size, Linux (Simulator)"));
    ma.set("1.3.6.1.2.1.1.5.0", s("FOH"));
    ma.set("1.3.6.1.4.1.53768.3.0.7", i(38));
    ma.set("1.3.6.1.2.1.25.4.2.1.2.1", s("app_gma3"));
    const auto console = SwitchReader::read(ma);
    EXPECT_EQ(console.vendor, "MA Lighting");
    EXPECT_EQ(console.maModel, "grandMA3 full-size");
    EXPECT_EQ(console.maProduct, "grandMA3 full-size");
    EXPECT_EQ(console.maClass, "console");
    EXPECT_TRUE(console.isComputer());
    EXPECT_TRUE(console.host);
    EXPECT_EQ(console.maSoftwareRunning, true);
    EXPECT_EQ(console.temperatures, (std::vector<SwitchStatus::Sensor>{{"Wing", 38}}));

    Source node(uniqueHost("10.1.0.14"));
    node.set("1.3.6.1.2.1.1.1.0", s("MA Lighting MA 8Port Node"));
    const auto nodeStatus = SwitchReader::read(node);
    EXPECT_EQ(nodeStatus.maClass, "networknode");
    EXPECT_FALSE(nodeStatus.isComputer());
    EXPECT_FALSE(nodeStatus.host);

    Source ap(uniqueHost("10.1.0.15"));
    ap.set("1.3.6.1.2.1.1.1.0", s("U6-Pro 6.6.77"));
    ap.set("1.3.6.1.2.1.1.2.0", o("1.3.6.1.4.1.41112.1.6"));
    const std::string vap = "1.3.6.1.4.1.41112.1.6.1.2.1.";
    const std::tuple<int, const char*, int, int, const char*> rows[] = {
        {1, "Show-Crew", 6, 7, "ng"}, {2, "Show-Crew", 44, 12, "na"}, {3, "Gäste", 149, 3, ""}, {4, "Alt", 11, 1, ""}};
    for (const auto& [index, ssid, channel, clients, radio] : rows) {
        const std::string n = std::to_string(index);
        ap.set(vap + "4." + n, i(channel));
        ap.set(vap + "6." + n, s(ssid));
        ap.set(vap + "8." + n, i(clients));
        if (*radio) ap.set(vap + "9." + n, s(radio));
    }
    ap.set("1.3.6.1.4.1.41112.1.6.3.6.0", s("6.6.77"));
    const auto apStatus = SwitchReader::read(ap);
    EXPECT_EQ(apStatus.vendor, "Ubiquiti");
    EXPECT_EQ(apStatus.software, "6.6.77");
    ASSERT_EQ(apStatus.wlans.size(), 4u);
    EXPECT_EQ(apStatus.wlans[0], (SwitchStatus::WLAN{"Show-Crew", "2,4 GHz", 6, 7}));
    EXPECT_EQ(apStatus.wlans[1], (SwitchStatus::WLAN{"Show-Crew", "5 GHz", 44, 12}));
    EXPECT_EQ(apStatus.wlans[2].band, "5 GHz");    // by its channel
    EXPECT_EQ(apStatus.wlans[3].band, "2,4 GHz");
}

TEST(HostHealthReaderFake, ResponsivenessCountsLostRequests) {
    Source f(uniqueHost("10.1.0.16"));
    f.set("1.3.6.1.2.1.1.3.0", t(1));
    const auto fine = qv::HostHealthReader::responsiveness(f, 5);
    EXPECT_EQ(fine.lost, 0);
    EXPECT_LE(fine.min, fine.avg);
    EXPECT_LE(fine.avg, fine.max);
    EXPECT_EQ(f.requests(), 5);
    f.setSilent(true);
    const auto lost = qv::HostHealthReader::responsiveness(f, 3);
    EXPECT_EQ(lost.lost, 3);
    EXPECT_EQ(lost.max, 0);
    EXPECT_TRUE(qv::HostHealthReader::isConsoleSoftware("GMA2_COMPAT"));
    EXPECT_TRUE(qv::HostHealthReader::isConsoleSoftware("app_gma3"));
    EXPECT_FALSE(qv::HostHealthReader::isConsoleSoftware("sshd"));
}

}  // namespace
