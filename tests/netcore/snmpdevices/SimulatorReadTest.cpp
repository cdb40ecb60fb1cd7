// The readers against the built-in SNMP simulators over real SNMP on 127.0.0.1: what each reader
// makes of each simulator fault. Simulated time runs on a fake clock, so counters move only when
// the test moves it; the agents bind free ports. Every 127.x address is this machine's own on Linux,
// so the agents need no network namespace or privilege: a simulator that does not start fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "NetCore/net/NetError.h"
#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "NetCore/simulators/snmp/UniFiAPSimulator.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/HostHealthReader.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "NetCore/snmpdevices/TopologyReader.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "platform/Clock.h"

namespace {

using qv::SwitchReader;
using qv::SwitchSimulator;
using qv::SwitchStatus;
using qv::UPSStatus;

constexpr double kTimeout = 1.0;
constexpr double kSilentTimeout = 0.3;  // for the faults that make an agent silent

std::vector<std::string> states(const std::vector<SwitchStatus::Component>& components) {
    std::vector<std::string> out;
    for (const auto& c : components) out.push_back(c.state);
    return out;
}

class SimulatedSwitch : public ::testing::Test {
protected:
    // A copy of a built-in model on a loopback address of its own and a free agent port. The
    // address is new for every run in this process, since the reader remembers missing tables
    // per host.
    void start(SwitchSimulator::Model model, int last) {
        static int run = 0;
        const std::string ip = "127.0." + std::to_string(1 + run++ % 250) + "." + std::to_string(last);
        model.ip = ip;
        model.port = 0;
        sim = std::make_unique<SwitchSimulator>(model);
        sim->run();  // a failure to start is the product's fault and fails the test
        host = ip;
    }
    qv::SNMPClient client(double timeout = kTimeout) const { return qv::SNMPClient(host, "public", timeout, 0, 161); }
    void faults(void (*set)(SwitchSimulator::Faults&)) {
        SwitchSimulator::Faults f;
        set(f);
        sim->setFaults(f);
    }

    qv::FakeClock clock;
    qv::ScopedClock use{clock};
    std::unique_ptr<SwitchSimulator> sim;
    std::string host;
};

TEST_F(SimulatedSwitch, GigaCoreWithoutFaults) {
    start(SwitchSimulator::gigaCore(), 201);
    if (!sim || !sim->isRunning()) return;
    const auto status = SwitchReader::read(client());
    EXPECT_EQ(status.name, "SIM GigaCore FOH");
    EXPECT_EQ(status.vendor, "Luminex");
    EXPECT_EQ(status.software, "2.9.1");
    EXPECT_EQ(status.serial, "LX16XT-SIM-0020");
    EXPECT_GT(status.uptime, 3 * 86400);
    EXPECT_TRUE(status.usesHC);
    ASSERT_EQ(status.ports.size(), 16u);
    EXPECT_EQ(std::count_if(status.ports.begin(), status.ports.end(), [](const auto& p) { return p.up; }), 11);
    for (const auto& p : status.ports) EXPECT_FALSE(p.discardsTime) << p.name;

    const auto& p1 = status.ports[0];
    EXPECT_EQ(p1.name, "Port 1");
    EXPECT_EQ(p1.alias, "Uplink USW Video");
    EXPECT_EQ(p1.speedMbit, 1000);
    EXPECT_EQ(p1.pvid, 1);
    EXPECT_EQ(p1.vlans, (std::vector<int>{1, 10, 20, 30, 40}));
    EXPECT_TRUE(p1.isTrunk());
    EXPECT_EQ(p1.neighbor, "SIM USW-Pro-24-PoE");
    EXPECT_GT(p1.inMulticast, 0u);
    EXPECT_EQ(status.ports[14].stpState, 5);
    EXPECT_EQ(status.ports[4].poeDelivering, true);
    ASSERT_TRUE(status.ports[4].poeWatts);
    EXPECT_NEAR(*status.ports[4].poeWatts, 12.5, 1.0);
    EXPECT_EQ(status.poeBudgetW, 240);
    EXPECT_GT(status.poeUsedW.value_or(0), 40);

    ASSERT_EQ(status.vlans.size(), 5u);
    EXPECT_EQ(status.vlans[1], (SwitchStatus::VLAN{10, "MA-Net"}));
    ASSERT_EQ(status.temperatures.size(), 2u);
    EXPECT_EQ(status.temperatures[0].name, "System");
    EXPECT_NEAR(status.temperatures[1].celsius, 52, 1.5);
    EXPECT_EQ(states(status.fans), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_NEAR(status.fans[0].rpm.value_or(0), 5200, 100);
    EXPECT_EQ(states(status.powerSupplies), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_NEAR(status.cpuPercent.value_or(-1), 14, 5);
    EXPECT_FALSE(status.isComputer());
}

TEST_F(SimulatedSwitch, GigaCoreFaultsAsTheReaderSeesThem) {
    start(SwitchSimulator::gigaCore(), 202);
    if (!sim || !sim->isRunning()) return;
    const auto before = SwitchReader::read(client());

    faults([](auto& f) { f.portDown = f.speedDrop = f.overTemp = f.fanFail = f.psuFail = f.stpBlocked = f.poeBudget = true; });
    const auto faulty = SwitchReader::read(client());
    EXPECT_FALSE(faulty.ports[4].up);                  // link-down port
    EXPECT_EQ(faulty.ports[1].speedMbit, 100);         // speed drop
    EXPECT_EQ(faulty.ports[14].stpState, 2);           // spanning tree blocks
    EXPECT_TRUE(faulty.ports[14].stpBlocked());
    EXPECT_NEAR(faulty.temperatures[0].celsius, before.temperatures[0].celsius + 30, 2);
    EXPECT_EQ(states(faulty.fans), (std::vector<std::string>{"ok", "Fehler"}));
    EXPECT_FALSE(faulty.fans[1].ok);
    EXPECT_EQ(faulty.fans[1].rpm, 0);
    EXPECT_EQ(states(faulty.powerSupplies), (std::vector<std::string>{"ok", "Fehler"}));
    ASSERT_TRUE(faulty.poeBudgetW && faulty.poeUsedW);
    EXPECT_LT(*faulty.poeBudgetW - *faulty.poeUsedW, 0.1 * *faulty.poeBudgetW);

    // Counter faults show as growth between two readings ten simulated seconds apart.
    faults([](auto& f) { f.crcErrors = f.multicastFlood = f.uplinkOverload = true; });
    const auto first = SwitchReader::refresh(client(), faulty, true);
    clock.advance(std::chrono::seconds(10));
    const auto second = SwitchReader::refresh(client(), first, true);
    EXPECT_NEAR(static_cast<double>(second.ports[6].errors - first.ports[6].errors), 150, 2);  // 15 CRC errors/s
    EXPECT_GT(second.ports[2].inMulticast - first.ports[2].inMulticast, 400'000u);           // 45 000 packets/s
    ASSERT_TRUE(second.ports[0].inDiscards && first.ports[0].inDiscards);
    EXPECT_NEAR(static_cast<double>(*second.ports[0].inDiscards - *first.ports[0].inDiscards), 20, 2);  // 2/s
    EXPECT_GT(second.ports[0].inOctets - first.ports[0].inOctets, 1'000'000'000u);  // 98 % of 1 Gbit/s

    // Flapping: the port's link changes every five seconds.
    faults([](auto& f) { f.flapping = true; });
    std::set<bool> seen;
    auto flap = second;
    for (int step = 0; step < 4; ++step) {
        clock.advance(std::chrono::seconds(5));
        flap = SwitchReader::refresh(client(), flap, false);
        seen.insert(flap.ports[8].up);
    }
    EXPECT_EQ(seen, (std::set<bool>{false, true}));
}

TEST_F(SimulatedSwitch, DiscardColumnsComeAndGo) {
    start(SwitchSimulator::gigaCore(), 203);
    if (!sim || !sim->isRunning()) return;
    const auto full = SwitchReader::read(client());
    const auto plain = SwitchReader::refresh(client(), full, false);
    for (const auto& p : plain.ports) EXPECT_FALSE(p.discardsTime);

    const auto withMulticast = SwitchReader::refresh(client(), full, true);
    for (const auto& p : withMulticast.ports) {
        EXPECT_EQ(p.discardsTime.has_value(), p.up) << p.name;
        if (p.up) {
            EXPECT_TRUE(p.inDiscards && p.outDiscards && p.outErrors) << p.name;
        }
    }

    faults([](auto& f) { f.noOutDiscards = true; });
    const auto missing = SwitchReader::refresh(client(), full, true);
    for (const auto& p : missing.ports) {
        if (!p.up) continue;
        EXPECT_TRUE(p.inDiscards && p.outErrors) << p.name;
        EXPECT_FALSE(p.outDiscards) << p.name;
    }
    sim->setFaults({});
    const auto back = SwitchReader::refresh(client(), full, true);
    for (const auto& p : back.ports) {
        if (p.up) {
            EXPECT_FALSE(p.outDiscards) << p.name;  // not asked for 30 minutes
        }
    }
    EXPECT_FALSE(SwitchReader::discardsSkipped(host));

    faults([](auto& f) { f.noDiscards = true; });
    const auto none = SwitchReader::refresh(client(), full, true);
    for (const auto& p : none.ports) EXPECT_FALSE(p.discardsTime) << p.name;
    EXPECT_TRUE(std::any_of(none.ports.begin(), none.ports.end(), [](const auto& p) { return p.up && p.countersTime; }));
    EXPECT_TRUE(SwitchReader::discardsSkipped(host));
    sim->setFaults({});
    const auto after = SwitchReader::refresh(client(), full, true);
    for (const auto& p : after.ports) EXPECT_FALSE(p.discardsTime) << p.name;
}

TEST_F(SimulatedSwitch, SilentAgentsFailTheReading) {
    start(SwitchSimulator::gigaCore(), 204);
    if (!sim || !sim->isRunning()) return;
    const auto full = SwitchReader::read(client());
    faults([](auto& f) { f.wrongCommunity = true; });
    EXPECT_THROW(SwitchReader::read(client(kSilentTimeout)), qv::NetError);
    EXPECT_THROW(SwitchReader::read(qv::SNMPClient(host, "falsch", kSilentTimeout, 0, 161)), qv::NetError);
    faults([](auto& f) { f.offline = true; });
    EXPECT_THROW(SwitchReader::refresh(client(kSilentTimeout), full, true), qv::NetError);
    EXPECT_THROW(qv::TopologyReader::read(client(kSilentTimeout)), qv::NetError);
    EXPECT_FALSE(sim->answersPing());
    sim->setFaults({});
    EXPECT_EQ(SwitchReader::read(client()).name, "SIM GigaCore FOH");
}

TEST_F(SimulatedSwitch, TopologyOfTheGigaCore) {
    start(SwitchSimulator::gigaCore(), 205);
    if (!sim || !sim->isRunning()) return;
    const auto topology = qv::TopologyReader::read(client());
    EXPECT_EQ(topology.ownMACs.count("02:4C:58:00:20:00"), 1u);
    EXPECT_EQ(topology.macPorts.at("02:55:42:00:21:00"), 1);  // the UniFi switch behind port 1
    EXPECT_EQ(topology.macCountPerPort().at(1), 4);
    ASSERT_GE(topology.neighbors.size(), 5u);
    const auto& first = topology.neighbors[0];
    EXPECT_EQ(first.port, 1);
    EXPECT_EQ(first.systemName, "SIM USW-Pro-24-PoE");
    EXPECT_EQ(first.portID, "Port 1");
    EXPECT_EQ(first.chassisMAC, "02:55:42:00:21:00");
    EXPECT_EQ(first.managementIP, "127.0.0.21");
    EXPECT_FALSE(topology.neighbors.back().managementIP);  // the ring switch announces none

    faults([](auto& f) { f.portDown = true; });
    const auto down = qv::TopologyReader::read(client());
    EXPECT_FALSE(down.macCountPerPort().count(5));  // nothing learned on a port without link
    EXPECT_EQ(down.neighbors.size(), topology.neighbors.size() - 1);
}

TEST_F(SimulatedSwitch, UniFiSwitch) {
    start(SwitchSimulator::unifi(), 206);
    if (!sim || !sim->isRunning()) return;
    const auto status = SwitchReader::read(client());
    EXPECT_EQ(status.name, "SIM USW-Pro-24-PoE");
    EXPECT_EQ(status.vendor, "Ubiquiti");
    EXPECT_EQ(status.ports.size(), sim->model().ports.size());
    EXPECT_EQ(status.poeBudgetW, 400);
    std::vector<int> ids;
    for (const auto& v : status.vlans) ids.push_back(v.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 50, 60}));
    faults([](auto& f) { f.portDown = true; });
    EXPECT_FALSE(SwitchReader::read(client()).ports[2].up);
}

TEST(SimulatedAccessPoint, NetworksPerBandAndFaults) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    qv::UniFiAPSimulator sim(0);
    sim.run();
    const qv::SNMPClient client(std::string(qv::UniFiAPSimulator::ip), "public", kTimeout, 0, 161);
    const auto status = SwitchReader::read(client);
    EXPECT_EQ(status.name, "SIM U6-Pro Bühne");
    EXPECT_EQ(status.vendor, "Ubiquiti");
    EXPECT_EQ(status.software, "6.6.77");
    ASSERT_EQ(status.wlans.size(), 4u);
    EXPECT_EQ(status.wlans[0].ssid, "Show-Crew");
    EXPECT_EQ(status.wlans[0].band, "2,4 GHz");
    EXPECT_EQ(status.wlans[0].channel, 6);
    EXPECT_EQ(status.wlans[2].band, "5 GHz");
    EXPECT_EQ(status.wlans[2].channel, 44);
    std::vector<std::string> names;
    for (const auto& p : status.ports) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "wifi0", "wifi1"}));

    sim.setFaults({true, false, false});  // crowded
    const auto crowded = SwitchReader::read(client);
    EXPECT_GT(crowded.wlans[0].clients, 30);
    sim.setFaults({false, true, false});  // 5 GHz radio off
    const auto radioOff = SwitchReader::read(client);
    EXPECT_EQ(radioOff.wlans.size(), 2u);
    for (const auto& w : radioOff.wlans) EXPECT_EQ(w.band, "2,4 GHz");
    EXPECT_FALSE(radioOff.ports[2].up);
    sim.setFaults({false, false, true});  // offline
    EXPECT_THROW(SwitchReader::read(qv::SNMPClient(std::string(qv::UniFiAPSimulator::ip), "public", kSilentTimeout, 0, 161)),
                 qv::NetError);
}

TEST(SimulatedHost, ConsoleHostDataAndFaults) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    qv::HostSNMPSimulator::Profile profile{"MA Lighting grandMA2 full-size (Simulator)",
                                           "SIM MA2 Main",
                                           {0xE4, 0x4F, 0x29, 0x51, 0x4D, 0x69},
                                           4, 20.0, 54.0, 41.0, 4096, 0.4, 2.0, 3.0};
    qv::HostSNMPSimulator sim("127.0.0.207", 0, profile);
    sim.run();
    const qv::SNMPClient client("127.0.0.207", "public", kTimeout, 0, 161);
    const auto status = SwitchReader::read(client);
    EXPECT_EQ(status.name, "SIM MA2 Main");
    EXPECT_EQ(status.vendor, "MA Lighting");
    EXPECT_EQ(status.maModel, "grandMA2 full-size");
    EXPECT_EQ(status.maClass, "console");
    EXPECT_TRUE(status.isComputer());
    EXPECT_EQ(status.hostCPU, "Intel(R) Core(TM) i5-6500TE CPU");
    EXPECT_EQ(status.hostMemoryGB, 4);
    EXPECT_EQ(status.maSoftwareRunning, true);
    EXPECT_EQ(status.maSoftwareProcess, "gma2");
    ASSERT_TRUE(status.cpuCores);
    EXPECT_EQ(status.cpuCores->size(), 4u);
    EXPECT_NEAR(status.cpuPercent.value_or(-1), 20, 6);
    EXPECT_NEAR(status.memoryPercent.value_or(-1), 40, 3);
    ASSERT_TRUE(status.coreTemperatures);
    EXPECT_EQ(status.coreTemperatures->size(), 4u);
    EXPECT_EQ(status.coreTemperatures->at(3).name, "Core 3");
    std::vector<std::string> sensors;
    for (const auto& t : status.temperatures) sensors.push_back(t.name);
    EXPECT_EQ(sensors, (std::vector<std::string>{"Package id 0", "Mainboard"}));
    EXPECT_EQ(SwitchStatus::tempLimits(sensors[0], 60, status.isComputer()).warn, 85);
    ASSERT_TRUE(status.host);
    const auto& host = *status.host;
    ASSERT_EQ(host.disks.size(), 1u);
    EXPECT_EQ(host.disks[0].shortName(), "sda");
    EXPECT_EQ(host.disks[0].status, 2);
    EXPECT_EQ(host.fileSystems.size(), 3u);
    const auto partitions = host.partitions();
    ASSERT_EQ(partitions.size(), 2u);  // /run is left out
    EXPECT_EQ(partitions[0].mounts, (std::vector<std::string>{"/"}));
    EXPECT_NEAR(partitions[0].usedPercent.value_or(-1), 38, 0.5);
    ASSERT_TRUE(host.clockOffset && host.wallClockOffset);
    EXPECT_NEAR(*host.clockOffset, 0, 1);
    std::vector<std::string> ports;
    for (const auto& p : status.ports) ports.push_back(p.name);
    EXPECT_EQ(ports, (std::vector<std::string>{"lo", "eth0"}));

    sim.setFaults({true, true, true});
    const auto hot = SwitchReader::read(client);
    EXPECT_GT(hot.temperatures[0].celsius, 90);
    EXPECT_GT(hot.cpuPercent.value_or(0), 90);
    EXPECT_GT(hot.memoryPercent.value_or(0), 90);

    const auto fast = qv::HostHealthReader::responsiveness(client, 5);
    EXPECT_EQ(fast.lost, 0);
    sim.setOffline(true);
    const qv::SNMPClient impatient("127.0.0.207", "public", kSilentTimeout, 0, 161);
    EXPECT_THROW(SwitchReader::read(impatient), qv::NetError);
    EXPECT_EQ(qv::HostHealthReader::responsiveness(impatient, 2).lost, 2);
}

TEST(SimulatedUPS, EachFaultAsTheReaderSeesIt) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    qv::UPSSimulator sim(0);
    sim.run();
    const auto read = [&](double timeout = kTimeout) {
        return qv::UPSReader::read(qv::SNMPClient("127.0.0.1", "public", timeout, 0, sim.boundPort()));
    };

    const auto normal = read();
    EXPECT_EQ(normal.protocolName, "UPS-MIB (RFC 1628)");
    EXPECT_EQ(normal.source, UPSStatus::Source::online);
    EXPECT_EQ(normal.battery, UPSStatus::Battery::normal);
    EXPECT_EQ(normal.charge, 100);
    EXPECT_EQ(normal.runtimeMinutes, 42);
    EXPECT_EQ(normal.inputVoltage.size(), 3u);
    EXPECT_EQ(normal.load.size(), 3u);
    EXPECT_EQ(normal.selfTest, UPSStatus::SelfTest::passed);
    EXPECT_TRUE(normal.alarms.empty());

    qv::UPSSimulator::Faults faults;
    faults.onBattery = true;
    sim.setFaults(faults);
    clock.advance(std::chrono::seconds(60));
    const auto battery = read();
    EXPECT_EQ(battery.source, UPSStatus::Source::battery);
    EXPECT_EQ(battery.inputVoltage, (std::vector<double>{0, 0, 0}));
    EXPECT_NEAR(battery.charge.value_or(0), 95, 1);
    EXPECT_NEAR(battery.runtimeMinutes.value_or(0), 36, 1);
    EXPECT_NEAR(battery.secondsOnBattery.value_or(0), 60, 1);
    EXPECT_NE(std::find(battery.alarms.begin(), battery.alarms.end(), "Batteriebetrieb"), battery.alarms.end());

    faults = {};
    faults.lowBattery = true;
    sim.setFaults(faults);
    const auto low = read();
    EXPECT_EQ(low.source, UPSStatus::Source::battery);
    EXPECT_EQ(low.battery, UPSStatus::Battery::low);
    EXPECT_EQ(low.charge, 18);
    EXPECT_EQ(low.runtimeMinutes, 4);
    EXPECT_NE(std::find(low.alarms.begin(), low.alarms.end(), "Akku fast leer"), low.alarms.end());

    faults = {};
    faults.overload = true;
    sim.setFaults(faults);
    const auto overload = read();
    EXPECT_EQ(overload.load, (std::vector<double>{104, 107, 110}));
    EXPECT_EQ(overload.maxLoad(), 110);
    EXPECT_NE(std::find(overload.alarms.begin(), overload.alarms.end(), "Überlast am Ausgang"), overload.alarms.end());

    faults = {};
    faults.bypass = true;
    sim.setFaults(faults);
    const auto bypass = read();
    EXPECT_EQ(bypass.source, UPSStatus::Source::bypass);
    EXPECT_EQ(bypass.alarms, (std::vector<std::string>{"Bypass"}));
    EXPECT_TRUE(qv::UPSReader::coveredAlarms().count(bypass.alarms.at(0)));

    faults = {};
    faults.offline = true;
    sim.setFaults(faults);
    EXPECT_THROW(read(kSilentTimeout), qv::NetError);
}

}  // namespace
