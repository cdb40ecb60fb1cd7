// The problems of this computer's own adapters: a remembered adapter that lost its link, with the
// VLAN adapters riding on it, a deselected adapter that takes its problem along, and a selected
// adapter that never worked.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class AdapterProblemsTest : public HealthFixture {
protected:
    void SetUp() override {
        HealthFixture::SetUp();
        NetInterface vlan("eth0.20", 9005, "10.20.0.5", "255.255.255.0", "10.20.0.255", false, "VLAN 20", "",
                          20, "eth0");
        hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), vlan, adapter("eth1", 9004, "10.1.1.5")};
        monitor->checkInterfaceChanges();
        addDevice(1, "Switch", "10.0.0.20");
        addDevice(2, "Node", "10.20.0.30");
        addDevice(3, "Pult", "10.1.1.40");
        health->trackAdapters(allLive());
        ASSERT_EQ(health->knownAdapters().size(), 3u);
    }

    static NetHealth::LiveLinks allLive() {
        return {{"eth0", {true, {"10.0.0.5"}}}, {"eth0.20", {true, {"10.20.0.5"}}}, {"eth1", {true, {"10.1.1.5"}}}};
    }
};

TEST_F(AdapterProblemsTest, ADownAdapterNamesItsSubnetsAndDevicesAndClosesWhenLiveAgain) {
    auto live = allLive();
    live["eth0"].running = false;
    live["eth0.20"].running = false;
    health->trackAdapters(live);
    const NetProblem* down = health->problem("macadapter/eth0");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->severity, NetSeverity::high);
    EXPECT_EQ(down->device, "Rechner-Adapter");
    EXPECT_EQ(down->text, "Ethernet eth0 ohne Verbindung (10.0.0.0/24, 10.20.0.0/24) – Kabel, Adapter oder "
                          "Switch-Port prüfen; 2 Geräte darüber nicht erreichbar");
    // The VLAN adapter is covered by its parent's problem.
    EXPECT_EQ(health->problem("macadapter/eth0.20"), nullptr);
    EXPECT_EQ(health->problem("macadapter/eth1"), nullptr);

    // Running without its address is down as well.
    live = allLive();
    live["eth1"].addresses.clear();
    health->trackAdapters(live);
    ASSERT_NE(health->problem("macadapter/eth1"), nullptr);
    EXPECT_NE(health->problem("macadapter/eth1")->text.find("(10.1.1.0/24)"), std::string::npos);

    health->trackAdapters(allLive());
    wait(5);
    health->tick();
    EXPECT_EQ(health->problem("macadapter/eth0"), nullptr);
    EXPECT_EQ(health->problem("macadapter/eth1"), nullptr);
}

TEST_F(AdapterProblemsTest, ADeselectedAdapterTakesItsProblemAlong) {
    auto live = allLive();
    live.erase("eth1");
    health->trackAdapters(live);
    ASSERT_NE(health->problem("macadapter/eth1"), nullptr);

    auto config = monitor->config();
    config.interfaces = {"eth0", "eth0.20"};
    monitor->setConfig(config);
    health->trackAdapters(live);
    EXPECT_FALSE(health->knownAdapters().count("eth1"));
    EXPECT_EQ(health->problem("macadapter/eth1"), nullptr);
}

TEST_F(AdapterProblemsTest, ASelectedAdapterThatNeverWorkedIsMissingWithItsRole) {
    auto config = monitor->config();
    config.interfaces = {"eth0", "eth0.20", "eth1", "eth7"};
    config.interfaceLabels = {{"eth7", "Licht-Netz"}};
    config.interfaceRoles = {{"eth7", std::string(rawValue(AdapterRole::lighting))}};
    config.devices.push_back(config.devices.front());
    config.devices.back().id = "00000000-0000-4000-8000-000000000009";
    config.devices.back().ip = "10.99.0.9";
    monitor->setConfig(config);
    health->trackAdapters(allLive());
    EXPECT_EQ(health->missingAdapters(), (std::vector<std::string>{"Licht-Netz (Licht)"}));
    const NetProblem* missing = health->problem("macadapter/fehlt");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text, "Ausgewählte Adapter nicht verbunden: Licht-Netz (Licht) – Kabel oder Adapter prüfen; "
                             "1 Gerät ohne verbundenes Netz nicht erreichbar");
}

}  // namespace
}  // namespace qv::test
