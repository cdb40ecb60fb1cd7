// Editing the device list and the adapter helpers.
#include "Quorvantis/network/HealthHandoff.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

class DeviceListTest : public test::NetworkFixture {};

NetDevice listDevice(std::string name, std::string ip) {
    NetDevice device;
    device.name = std::move(name);
    device.ip = std::move(ip);
    return device;
}

TEST_F(DeviceListTest, UpsertDeleteAndUpdateKeepingState) {
    std::vector<std::string> forgotten;
    HealthHandoff::shared().forget = [&](const std::string& id) { forgotten.push_back(id); };
    NetworkMonitor monitor(key, test::freePorts());
    auto a = listDevice("A", "10.0.0.1");
    auto b = listDevice("B", "10.0.0.2");
    auto child = listDevice("Kind", "10.0.0.3");
    child.parentID = a.id;
    monitor.upsert(a);
    monitor.upsert(b);
    monitor.upsert(child);
    monitor.setStateForTests(a.id, DeviceState{.failures = 3});
    monitor.setStateForTests(b.id, DeviceState{.failures = 4});

    a.name = "A neu";
    monitor.upsert(a);  // in place, fresh state
    EXPECT_EQ(monitor.config().devices[0].name, "A neu");
    EXPECT_EQ(monitor.states().count(a.id), 0u);

    b.name = "B neu";
    monitor.updateKeepingState(b);
    EXPECT_EQ(monitor.config().devices[1].name, "B neu");
    EXPECT_EQ(monitor.states().at(b.id).failures, 4);
    monitor.updateKeepingState(listDevice("unbekannt", "10.0.0.9"));
    EXPECT_EQ(monitor.config().devices.size(), 3u);

    monitor.deleteDevice(a.id);
    ASSERT_EQ(monitor.config().devices.size(), 2u);
    EXPECT_EQ(monitor.config().devices[1].parentID, a.id);  // children keep the reference
    EXPECT_EQ(forgotten, std::vector<std::string>{a.id});
    EXPECT_TRUE(monitor.isMonitored("10.0.0.2"));
    EXPECT_FALSE(monitor.isMonitored("10.0.0.2 "));
    HealthHandoff::shared() = HealthHandoff{};

    // Saved: a second monitor on the same key reads the same list.
    NetworkMonitor again(key, test::freePorts());
    EXPECT_EQ(again.config().devices, monitor.config().devices);
}

TEST_F(DeviceListTest, OverlappingAdaptersAndGeneratedNames) {
    auto tagged = [](std::string name, std::string address, std::string mask, std::optional<int> vlan) {
        auto adapter = test::adapter(std::move(name), 1, std::move(address), "Ethernet", std::move(mask));
        adapter.vlanTag = vlan;
        return adapter;
    };
    struct Case {
        NetInterface a, b;
        bool overlap;
    };
    const Case cases[] = {
        {tagged("a", "10.0.0.1", "255.255.255.0", {}), tagged("b", "10.0.0.2", "255.255.0.0", {}), true},
        {tagged("a", "10.0.0.1", "255.255.255.0", 10), tagged("b", "10.0.0.2", "255.255.255.0", 20), false},
        {tagged("a", "10.0.0.1", "255.255.255.0", 10), tagged("b", "10.0.0.2", "255.255.255.0", {}), false},
        {tagged("a", "10.0.0.1", "255.255.255.0", {}), tagged("b", "10.0.1.1", "255.255.255.0", {}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkMonitor::overlapping({c.a, c.b}).size(), c.overlap ? 1u : 0u) << c.a.address << c.b.address;
    auto p2p = tagged("c", "10.0.0.3", "255.255.255.0", {});
    p2p.isPointToPoint = true;
    EXPECT_TRUE(NetworkMonitor::overlapping({p2p, cases[0].a}).empty());
    EXPECT_EQ(NetworkMonitor::overlapText(cases[0].a, cases[0].b),
              "Ethernet a ↔ Ethernet b im selben Subnetz (10.0.0.0/24)");

    const std::pair<const char*, bool> names[] = {{"PU-14 + PU4", true}, {"gma2: Pult", true}, {"Pult 1", false}};
    for (const auto& [name, generated] : names) EXPECT_EQ(NetworkMonitor::looksGenerated(name), generated) << name;

    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    config.interfaceLabels = {{"eth0", ""}, {"eth1", "Licht"}};
    config.interfaceRoles = {{"eth0", "kein Wert"}};
    monitor.setConfig(config);
    EXPECT_EQ(monitor.label(test::adapter("eth0", 1, "10.0.0.5")), "Ethernet eth0");
    EXPECT_EQ(monitor.label(test::adapter("eth1", 2, "10.0.1.5")), "Licht");
    EXPECT_EQ(monitor.role(test::adapter("eth0", 1, "10.0.0.5")), AdapterRole::all);
}

}  // namespace
}  // namespace qv
