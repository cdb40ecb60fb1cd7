#include "NetworkTestSupport.h"

namespace qv::test {
namespace {

std::vector<std::string> names(const std::vector<NetInterface>& list) {
    std::vector<std::string> result;
    for (const auto& i : list) result.push_back(i.name);
    return result;
}

class NetworkMonitorAdaptersTest : public NetworkFixture {
protected:
    NetworkMonitor& monitor(NetConfig config) {
        monitor_ = std::make_unique<NetworkMonitor>(key, freePorts());
        monitor_->setConfig(std::move(config));
        return *monitor_;
    }
    std::unique_ptr<NetworkMonitor> monitor_;
};

TEST_F(NetworkMonitorAdaptersTest, ActiveAdaptersRolesAndProtocols) {
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), adapter("eth1", 9004, "10.1.0.5"),
                    adapter("wlan0", 9003, "192.168.1.5", "WLAN")};
    NetConfig plain;
    EXPECT_EQ(names(monitor(plain).activeInterfaces()), (std::vector<std::string>{"eth0", "eth1"}));

    NetConfig chosen;
    chosen.interfaces = {"wlan0"};
    EXPECT_EQ(names(monitor(chosen).activeInterfaces()), std::vector<std::string>{"wlan0"});

    NetConfig unplugged;
    unplugged.interfaces = {"eth9"};
    auto& none = monitor(unplugged);
    EXPECT_TRUE(none.activeInterfaces().empty());
    EXPECT_TRUE(none.interfaces(AdapterRole::lighting).empty());
    EXPECT_TRUE(none.interfaces(LightProtocol::sacn).empty());

    NetConfig roles;
    roles.interfaceRoles = {{"eth0", std::string(rawValue(AdapterRole::lighting))},
                            {"eth1", std::string(rawValue(AdapterRole::power))}};
    auto& m = monitor(roles);
    EXPECT_EQ(names(m.interfaces(AdapterRole::management)), (std::vector<std::string>{"eth0", "eth1"}));
    EXPECT_EQ(names(m.interfaces(AdapterRole::lighting)), std::vector<std::string>{"eth0"});

    NetConfig missing;
    missing.protocolAdapters["sACN"] = {"eth9"};
    missing.protocolAdapters["Art-Net"] = {"eth1"};
    auto& p = monitor(missing);
    EXPECT_EQ(names(p.interfaces(LightProtocol::sacn)), (std::vector<std::string>{"eth0", "eth1"}));
    EXPECT_EQ(names(p.interfaces(LightProtocol::artnet)), std::vector<std::string>{"eth1"});
    EXPECT_EQ(p.interfaceName(9004), "Ethernet eth1 (10.1.0.0/24)");
    EXPECT_EQ(p.interfaceName(1), "–");
    EXPECT_EQ(p.interfaceNameForIP("10.0.0.77"), "Ethernet eth0 (10.0.0.0/24)");
    EXPECT_EQ(p.interfaceNameForIP("8.8.8.8"), "geroutet");
}

TEST_F(NetworkMonitorAdaptersTest, ProtocolFilterReachesTheAccumulator) {
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), adapter("eth1", 9004, "10.1.0.5")};
    NetConfig config;
    config.protocolAdapters["sACN"] = {"eth9"};  // missing: all lighting adapters
    config.protocolAdapters["Art-Net"] = {"eth1"};
    auto& m = monitor(config);
    m.start();
    UDPPacket art;
    art.sourceIP = "10.0.0.9";
    art.data = ArtNet::pollPacket();
    art.time = fake.now();
    art.interfaceIndex = 9002;  // not the Art-Net adapter
    m.accumulator().handleArtNet(art);
    art.sourceIP = "10.1.0.9";
    art.interfaceIndex = 9004;
    m.accumulator().handleArtNet(art);
    const auto controllers = m.accumulator().currentControllers();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0].ip, "10.1.0.9");
    m.stop();
}

TEST_F(NetworkMonitorAdaptersTest, AdapterChangesAreLoggedAndRestartOnlyWhenTheyConcernTheMonitor) {
    auto& m = monitor(NetConfig());
    m.start();
    const auto before = m.events().size();

    hostAdapters.push_back(adapter("wlan1", 9005, "192.168.2.5", "WLAN"));  // not active: no restart
    m.checkInterfaceChanges();
    EXPECT_EQ(m.events().size(), before + 1);
    EXPECT_EQ(m.events()[0].text, "Adapter verfügbar: WLAN 192.168.2.5 (192.168.2.0/24)");

    hostAdapters[0] = adapter("eth0", 9002, "10.0.0.5", "Ethernet", "255.255.0.0");  // netmask: restart
    m.checkInterfaceChanges();
    auto t = texts(m);
    EXPECT_EQ(t[t.size() - 3], "Adapter geändert: Ethernet eth0 10.0.0.5 (10.0.0.0/16)");
    EXPECT_EQ(t[t.size() - 2], "Überwachung gestoppt");
    EXPECT_EQ(t.back(), "Überwachung gestartet auf Ethernet eth0 10.0.0.0/16");

    // The same adapter back under a new interface index is picked up with a restart.
    hostAdapters[0] = adapter("eth0", 9012, "10.0.0.5", "Ethernet", "255.255.0.0");
    m.checkInterfaceChanges();
    EXPECT_EQ(m.interfaceName(9012), "Ethernet eth0 (10.0.0.0/16)");
    EXPECT_EQ(m.events()[0].text, "Überwachung gestartet auf Ethernet eth0 10.0.0.0/16");

    hostAdapters.erase(hostAdapters.begin());
    m.checkInterfaceChanges();
    t = texts(m);
    EXPECT_NE(std::find(t.begin(), t.end(), "Adapter weg: Ethernet eth0 10.0.0.5"), t.end());
    m.stop();

    clientMode->set(true);
    hostAdapters.push_back(adapter("eth0", 9002, "10.0.0.5"));
    NetworkMonitor client(key, freePorts());
    hostAdapters.push_back(adapter("eth1", 9004, "10.1.0.5"));
    client.checkInterfaceChanges();
    EXPECT_TRUE(actions.names.empty());  // a client's monitor is never running
}

}  // namespace
}  // namespace qv::test
