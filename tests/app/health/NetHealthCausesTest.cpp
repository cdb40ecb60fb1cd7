// Causes and offline severity: failed parents (also through one of unknown state), loops,
// problems of an offline device, UPS problems, and the severity of an outage by role, show data
// and the devices behind.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthCausesTest : public HealthFixture {};

TEST_F(NetHealthCausesTest, TheFirstFailedDeviceUpTheChainIsTheCause) {
    const auto core = addDevice(1, "Core", "10.0.0.1", NetDeviceRole::networkSwitch);
    const auto edge = addDevice(2, "Edge", "10.0.0.2", NetDeviceRole::networkSwitch, core.id);
    const auto node = addDevice(3, "Node", "10.0.0.3", NetDeviceRole::node, edge.id);
    setOnline(core, false);
    setOnline(node, false);
    // The edge switch's state is unknown: the walk goes on to the failed core.
    EXPECT_EQ(health->cause("off/" + node.id, node.id), "Core");
    setOnline(edge, false);
    EXPECT_EQ(health->cause("off/" + node.id, node.id), "Edge");
    // Every other problem of an offline device is a consequence of its own outage.
    EXPECT_EQ(health->cause("lat/" + node.id, node.id), "Node");
    EXPECT_EQ(health->cause("ups/" + node.id + "/battery", node.id), std::nullopt);
    EXPECT_EQ(health->cause("off/" + core.id, core.id), std::nullopt);
}

TEST_F(NetHealthCausesTest, AParentLoopEndsWithoutACause) {
    NetDevice a = addDevice(1, "A", "10.0.0.1");
    const auto b = addDevice(2, "B", "10.0.0.2", NetDeviceRole::other, a.id);
    auto config = monitor->config();
    config.devices[0].parentID = b.id;
    monitor->setConfig(config);
    setOnline(a, true);
    setOnline(b, true);
    EXPECT_EQ(health->failedAncestor(a.id), std::nullopt);
    EXPECT_EQ(health->dependents(a.id, monitor->config().devices).size(), 1u);
}

TEST_F(NetHealthCausesTest, OfflineSeverityFollowsRoleShowDataAndTheDevicesBehind) {
    const auto sw = addDevice(1, "Switch", "10.0.0.1", NetDeviceRole::networkSwitch);
    const auto lone = addDevice(2, "Leer", "10.0.0.2", NetDeviceRole::networkSwitch);
    const auto pult = addDevice(3, "Pult", "10.0.0.3", NetDeviceRole::console, sw.id);
    auto other = addDevice(4, "Sonst", "10.0.0.4", NetDeviceRole::other);
    const auto devices = monitor->config().devices;
    const auto now = fake.now();
    EXPECT_EQ(health->offlineSeverity(lone, devices, now), NetSeverity::warning);
    EXPECT_EQ(health->offlineSeverity(sw, devices, now), NetSeverity::high);
    EXPECT_EQ(health->offlineSeverity(pult, devices, now), NetSeverity::high);
    EXPECT_EQ(health->offlineSeverity(other, devices, now), NetSeverity::warning);
    other.alarmOnOffline = false;
    EXPECT_EQ(health->offlineSeverity(other, devices, now), NetSeverity::info);

    health->observations().showActive[pult.id] = now;
    EXPECT_EQ(health->offlineSeverity(sw, devices, now), NetSeverity::disaster);
    EXPECT_EQ(health->offlineSeverity(pult, devices, now), NetSeverity::disaster);
    health->observations().showActive[pult.id] = now - std::chrono::seconds(605);
    EXPECT_EQ(health->offlineSeverity(pult, devices, now), NetSeverity::high);
}

TEST_F(NetHealthCausesTest, AConsoleThatMastersASessionDeliversShowData) {
    const auto pult = addDevice(1, "Pult", "10.0.0.3", NetDeviceRole::console);
    const auto node = addDevice(2, "Node", "10.0.0.7", NetDeviceRole::node);
    const auto other = addDevice(3, "Sonst", "10.0.0.3", NetDeviceRole::other);
    MANetStation station;
    station.ip = "10.0.0.7";
    station.info.name = "Node 7";
    station.info.masterIP = "10.0.0.3";
    station.info.nodePorts = {{1, true, 5}};
    EXPECT_FALSE(NetHealth::deliversShowData(pult, *monitor));
    monitor->injectForPreview({}, {station});
    EXPECT_TRUE(NetHealth::deliversShowData(pult, *monitor));
    EXPECT_FALSE(NetHealth::deliversShowData(other, *monitor));
    EXPECT_FALSE(NetHealth::deliversShowData(node, *monitor));  // its port's universe has no sender
}

TEST_F(NetHealthCausesTest, PortDownSeverityDependsOnTheNeighbour) {
    EXPECT_EQ(NetHealth::portDownSeverity("Core-SW gi24", {"core-sw"}), NetSeverity::high);
    EXPECT_EQ(NetHealth::portDownSeverity(std::nullopt, {"core-sw"}), NetSeverity::info);
    EXPECT_EQ(NetHealth::portDownSeverity("", {"core-sw"}), NetSeverity::info);
    EXPECT_EQ(NetHealth::portDownSeverity("Node 7", {"core-sw"}), NetSeverity::warning);
}

TEST_F(NetHealthCausesTest, DependentsWalkDownDepthFirstFromTheLastFound) {
    const auto root = addDevice(1, "R", "10.0.0.1");
    const auto a = addDevice(2, "A", "10.0.0.2", NetDeviceRole::other, root.id);
    const auto b = addDevice(3, "B", "10.0.0.3", NetDeviceRole::other, root.id);
    addDevice(4, "A1", "10.0.0.4", NetDeviceRole::other, a.id);
    addDevice(5, "B1", "10.0.0.5", NetDeviceRole::other, b.id);
    std::vector<std::string> names;
    for (const auto& d : health->dependents(root.id, monitor->config().devices)) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "B1", "A1"}));
}

}  // namespace
}  // namespace qv::test
