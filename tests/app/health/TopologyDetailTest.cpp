// The slow housekeeping checks (this computer's adapters sharing a subnet or holding several
// addresses, devices in another VLAN than configured) and the detail series with their readers.
#include <gtest/gtest.h>

#include "Quorvantis/networkmap/NetworkMap.h"
#include "Quorvantis/base/ClientMode.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class TopologyDetailTest : public HealthFixture {};

TEST_F(TopologyDetailTest, AdaptersInOneSubnetOrWithSeveralAddressesAreReported) {
    auto second = adapter("eth1", 9004, "10.0.0.6");
    second.extraAddresses = {"10.0.0.7"};
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), second};
    monitor->checkInterfaceChanges();
    health->tick();
    const NetProblem* overlap = health->problem("net/adapter-overlap");
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ(overlap->severity, NetSeverity::warning);
    EXPECT_EQ(overlap->device, "Rechner-Adapter");
    EXPECT_EQ(overlap->text, "Gleiches Subnetz: Ethernet eth0 ↔ Ethernet eth1 im selben Subnetz (10.0.0.0/24)");
    const NetProblem* multi = health->problem("net/adapter-multi-ip");
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->severity, NetSeverity::info);
    EXPECT_EQ(multi->text.rfind("Ethernet eth1 hat 2 Adressen im selben Netz (10.0.0.6, 10.0.0.7) – Quorvantis nutzt "
                                "10.0.0.6. Meist ein doppelter Dienst",
                                0),
              0u);

    // Fixed adapters: nothing changes within the minute, the next full run clears both.
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), adapter("eth1", 9004, "10.1.0.6")};
    monitor->checkInterfaceChanges();
    wait(30);
    health->tick();
    EXPECT_NE(health->problem("net/adapter-overlap"), nullptr);
    wait(31);
    health->tick();
    EXPECT_EQ(health->problem("net/adapter-overlap"), nullptr);
    EXPECT_EQ(health->problem("net/adapter-multi-ip"), nullptr);
}

TEST_F(TopologyDetailTest, AClientChecksNoAdaptersOfItsOwn) {
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), adapter("eth1", 9004, "10.0.0.6")};
    monitor->checkInterfaceChanges();
    clientMode->set(true);
    health = makeEngine();  // a client's engine
    health->attach(monitor.get());
    health->tick();
    clientMode->set(std::nullopt);
    EXPECT_EQ(health->problem("net/adapter-overlap"), nullptr);
}

TEST_F(TopologyDetailTest, ADeviceInAnotherVLANThanConfigured) {
    NetInterface vlan("eth0.30", 9005, "10.30.0.5", "255.255.255.0", "10.30.0.255", false, "VLAN 30", "", 30, "eth0");
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), vlan};
    monitor->checkInterfaceChanges();
    auto wrong = addDevice(1, "Node", "10.30.0.9");
    auto right = addDevice(2, "Node 2", "10.30.0.10");
    auto unset = addDevice(3, "Node 3", "10.30.0.11");
    auto config = monitor->config();
    config.devices[0].vlan = 20;
    config.devices[1].vlan = 30;
    monitor->setConfig(config);
    health->tick();
    const NetProblem* problem = health->problem("vlan/" + wrong.id);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->severity, NetSeverity::average);
    EXPECT_EQ(problem->text, "im falschen VLAN: erkannt 30, soll 20");
    EXPECT_EQ(health->problem("vlan/" + right.id), nullptr);
    EXPECT_EQ(health->problem("vlan/" + unset.id), nullptr);
    EXPECT_EQ(health->detectedVLAN().at(unset.id), 30);
}

// Two switches: "Kern" learns the node on port 5 and reaches "Bühne" over port 24 (its own MAC is
// learned there), "Bühne" learns the node behind its LLDP neighbour "Kern" on port 1 and the
// console on port 3; "Bühne" also lists itself on port 9.
TEST_F(TopologyDetailTest, TheSwitchMapGivesParentsPortVLANsAndTheVLANCheck) {
    const auto core = addDevice(1, "Kern", "10.0.0.2", NetDeviceRole::networkSwitch);
    const auto stage = addDevice(2, "Bühne", "10.0.0.3", NetDeviceRole::networkSwitch);
    const auto node = addDevice(3, "Node", "10.0.0.30", NetDeviceRole::node);
    const auto console = addDevice(4, "Pult", "10.0.0.40", NetDeviceRole::console);
    auto config = monitor->config();
    config.devices[2].vlan = 20;
    config.devices[3].vlan = 10;
    monitor->setConfig(config);

    SwitchTopology coreTopology;
    coreTopology.ownMACs = {"00:00:00:00:00:01"};
    coreTopology.macPorts = {{"AA:00:00:00:00:30", 5}, {"00:00:00:00:00:02", 24}, {"AA:00:00:00:00:40", 24}};
    SwitchTopology stageTopology;
    stageTopology.ownMACs = {"00:00:00:00:00:02"};
    stageTopology.macPorts = {{"AA:00:00:00:00:30", 1}, {"AA:00:00:00:00:40", 3}, {"00:00:00:00:00:03", 9}};
    stageTopology.neighbors = {{1, "kern", "gi24", std::nullopt, std::nullopt}};
    const auto arp = NetworkMap::parseARP(
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "10.0.0.30        0x1         0x2         aa:00:00:00:00:30     *        eth0\n"
        "10.0.0.40        0x1         0x2         aa:00:00:00:00:40     *        eth0\n"
        "10.0.0.3         0x1         0x2         00:00:00:00:00:03     *        eth0\n"
        "10.0.0.99        0x1         0x0         00:00:00:00:00:00     *        eth0\n");
    EXPECT_EQ(arp.size(), 3u);
    const NetworkMap map(monitor->config().devices, {{core.id, coreTopology}, {stage.id, stageTopology}}, arp);
    ASSERT_EQ(map.switches.size(), 2u);
    EXPECT_EQ(map.switches[0].ports[1].uplink, std::optional<std::string>(stage.id));
    EXPECT_EQ(map.switches[1].ports[0].uplink, std::optional<std::string>(core.id));

    const auto reading = [](std::vector<std::pair<int, int>> pvids) {
        DeviceState state;
        state.online = true;
        state.snmp = SwitchStatus{};
        for (const auto& [index, pvid] : pvids) {
            SwitchStatus::Port port(index, std::to_string(index), "", true, true, 1000, 0, 0, 0);
            port.pvid = pvid;
            state.snmp->ports.push_back(port);
        }
        return state;
    };
    monitor->setStateForTests(core.id, reading({{5, 30}, {24, 1}}));
    monitor->setStateForTests(stage.id, reading({{3, 10}, {9, 1}}));
    health->applyTopology(map);

    // The node hangs on the core (the stage port towards it is an uplink); the stage switch is
    // not its own child.
    EXPECT_EQ(health->autoParent(), (std::map<std::string, std::string>{{node.id, core.id}, {console.id, stage.id}}));
    EXPECT_EQ(health->detectedVLAN().at(node.id), 30);
    EXPECT_EQ(health->observations().portDevices.at(core.id + "/5").id, node.id);
    const NetProblem* wrong = health->problem("vlan/" + node.id);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->severity, NetSeverity::average);
    EXPECT_EQ(wrong->text, "im falschen VLAN: erkannt 30, soll 20");
    EXPECT_EQ(health->problem("vlan/" + console.id), nullptr);

    monitor->setStateForTests(core.id, reading({{5, 20}, {24, 1}}));
    health->applyTopology(map);
    EXPECT_EQ(health->problem("vlan/" + node.id), nullptr);
}

TEST_F(TopologyDetailTest, UPSValuesAreRecordedOnlyWhenReadAndOnline) {
    auto ups = addDevice(1, "USV", "10.0.0.30", NetDeviceRole::ups);
    auto second = addDevice(2, "USV 2", "10.0.0.31", NetDeviceRole::ups);
    DeviceState state;
    state.online = true;
    state.ups = UPSStatus{};
    state.ups->charge = 80;
    state.ups->runtimeMinutes = 42;
    state.ups->inputFrequency = 49.9;
    monitor->setStateForTests(ups.id, state);
    state.ups->outputFrequency = 50.1;
    state.online = false;  // keeps its last reading but writes nothing
    monitor->setStateForTests(second.id, state);
    health->recordDetailSeries();

    const std::string base = "usv/" + ups.id + "/";
    for (const char* key : {"charge", "runtime", "freq"}) EXPECT_EQ(health->openSamples(base + key), 1) << key;
    for (const char* key : {"load", "temp", "vin", "vout"}) EXPECT_EQ(health->openSamples(base + key), 0) << key;
    for (const char* key : {"charge", "freq"}) EXPECT_EQ(health->openSamples("usv/" + second.id + "/" + key), 0);

    state.online = true;
    monitor->setStateForTests(second.id, state);
    health->tick();  // starts the minute
    health->recordDetailSeries();
    health->record("host/Quorvantis-Server/CPU", 55);
    wait(60);
    health->tick();
    EXPECT_EQ(health->lastPoint("usv/" + second.id + "/freq")->second, static_cast<float>(50.1));
    EXPECT_EQ(health->seriesKeys(second.id), (std::vector<std::string>{"usv/" + second.id + "/charge",
                                                                       "usv/" + second.id + "/freq",
                                                                       "usv/" + second.id + "/runtime"}));

    health->forget(second.id);
    EXPECT_TRUE(health->seriesKeys(second.id).empty());
    EXPECT_FALSE(health->seriesKeys(ups.id).empty());
    EXPECT_TRUE(health->lastPoint("host/Quorvantis-Server/CPU"));
}

TEST_F(TopologyDetailTest, LastPointAndMaxValueReadTheMinuteSeries) {
    health->tick();
    const auto start = fake.now();
    for (double value : {3.0, 9.0, 4.0}) {
        health->record("lat/00000000-0000-4000-8000-000000000001", value);
        wait(60);
        health->tick();
    }
    const std::string key = "lat/00000000-0000-4000-8000-000000000001";
    ASSERT_TRUE(health->lastPoint(key));
    EXPECT_DOUBLE_EQ(health->lastPoint(key)->second, 4.0);
    EXPECT_EQ(health->maxValue(key, start - std::chrono::seconds(60)), std::optional<double>(9.0));
    EXPECT_EQ(health->maxValue(key, health->lastPoint(key)->first), std::optional<double>(4.0));
    EXPECT_EQ(health->maxValue(key, fake.now()), std::nullopt);
    EXPECT_EQ(health->lastPoint("lat/unbekannt"), std::nullopt);
}

}  // namespace
}  // namespace qv::test
