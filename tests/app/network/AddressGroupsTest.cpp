// Address groups, MA nodes heard twice, naming from MA-Net and the node count, with stations and
// nodes as a packet refresh would leave them.
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

MANetStation groupStation(std::string ip, std::string mac, std::string name, int deviceType = 1,
                          MANet::Version version = MANet::Version::ma2) {
    MANetStation station;
    station.ip = std::move(ip);
    station.version = version;
    station.info.mac = std::move(mac);
    station.info.name = std::move(name);
    station.info.deviceType = deviceType;
    station.lastSeen = clock().now();
    return station;
}

ArtNodeState groupNode(std::string ip, std::string mac, std::string shortName = "Node") {
    ArtNodeState node;
    node.ip = std::move(ip);
    node.mac = std::move(mac);
    node.shortName = std::move(shortName);
    node.outputs = {1};
    node.lastSeen = clock().now();
    return node;
}

NetDevice groupDevice(std::string name, std::string ip, NetDeviceRole role = NetDeviceRole::other) {
    NetDevice device;
    device.name = std::move(name);
    device.ip = std::move(ip);
    device.role = role;
    return device;
}

class AddressGroupsTest : public test::NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> monitor;
    void SetUp() override {
        NetworkFixture::SetUp();
        monitor = std::make_unique<NetworkMonitor>(key, test::freePorts());
    }
    void configure(std::vector<NetDevice> devices) {
        auto config = monitor->config();
        config.devices = std::move(devices);
        monitor->setConfig(config);
    }
};

TEST(AddressGroupsMACTest, HardwareAddressesNormalize) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D:5E"}, {"0:1a:2b:3c:4d:5e", "00:1A:2B:3C:4D:5E"},
        {"0:1b:2c:3:4:5", "00:1B:2C:03:04:05"},     {"00:1B:2C:03:04:05", "00:1B:2C:03:04:05"},
        {"001a.2b3c.4d5e", std::nullopt},           {"00:00:00:00:00:00", std::nullopt},
        {"FF:FF:FF:FF:FF:FF", std::nullopt},        {"ff:ff:ff:ff:ff:ff", std::nullopt},
        {"00:1a:2b:3c:4d", std::nullopt},           {"00:1a:2b:3c:4d:5e:6f", std::nullopt},
        {"00:1g:2b:3c:4d:5e", std::nullopt},        {"000:1a:2b:3c:4d:5e", std::nullopt},
        {"<b>:1a:2b:3c:4d:5e", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NetworkMonitor::normalizedMAC(text), expected) << text;
}

TEST_F(AddressGroupsTest, PrimaryIsTheStationElseTheNumericallySmallest) {
    monitor->setSightingsForTests(
        {groupStation("10.0.0.5", "02:00:00:00:00:05", "grandMA2 full-size")},
        {groupNode("10.0.0.105", "02:00:00:00:00:05"), groupNode("10.0.0.4", "02-00-00-00-00-05"),
         groupNode("10.0.2.10", "02:00:00:00:02:02"), groupNode("10.0.2.9", "2:0:0:0:2:2")});
    const std::map<std::string, std::string> expected = {
        {"10.0.0.105", "10.0.0.5"}, {"10.0.0.4", "10.0.0.5"}, {"10.0.2.10", "10.0.2.9"}};
    EXPECT_EQ(monitor->primaryIP(), expected);
    EXPECT_EQ(monitor->aliasIPs().at("10.0.0.5"), (std::vector<std::string>{"10.0.0.4", "10.0.0.105"}));
}

TEST_F(AddressGroupsTest, NameGroupsNeedMoreThanTwoCharacters) {
    monitor->setSightingsForTests({groupStation("10.0.0.5", "", "FOH1"), groupStation("10.0.0.6", "", "AB")},
                                  {groupNode("2.0.0.5", "", "FOH1"), groupNode("2.0.0.6", "", "AB")});
    const std::map<std::string, std::string> expected = {{"2.0.0.5", "10.0.0.5"}};
    EXPECT_EQ(monitor->primaryIP(), expected);
}

TEST_F(AddressGroupsTest, MANodeAliasesAreOfferedForMergingNotDeleted) {
    auto alias1 = groupDevice("Node 1", "2.0.0.11", NetDeviceRole::node);
    auto alias2 = groupDevice("Node 2", "2.0.0.12");
    auto templated = groupDevice("Node 3", "2.0.0.13");
    templated.templateID = "ma2-node";
    configure({groupDevice("8Port A", "10.0.0.11"), alias1, groupDevice("8Port B", "10.0.0.12"), alias2,
               groupDevice("8Port C", "10.0.0.13"), templated});
    monitor->setSightingsForTests(
        {groupStation("10.0.0.11", "02:00:00:00:00:11", "grandMA2 8Port Node"),
         groupStation("10.0.0.12", "02:00:00:00:00:12", "MA Node", 6),
         groupStation("10.0.0.13", "02:00:00:00:00:13", "grandMA2 8Port Node")},
        {groupNode("2.0.0.11", "02:00:00:00:00:11"), groupNode("2.0.0.12", "02:00:00:00:00:12"),
         groupNode("2.0.0.13", "02:00:00:00:00:13")});

    EXPECT_TRUE(monitor->isMANodeArtNetAlias("2.0.0.11"));
    EXPECT_FALSE(monitor->isMANodeArtNetAlias("10.0.0.11"));  // no primary: not an alias
    EXPECT_TRUE(monitor->isMonitored("2.0.0.11"));
    EXPECT_EQ(monitor->maNodeDuplicates(), (std::vector<std::string>{alias1.id, alias2.id}));
    EXPECT_EQ(monitor->config().devices.size(), 6u);  // nothing deleted
    const auto events = texts(*monitor);
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "2 doppelte Einträge gefunden (Art-Net-Adressen von MA-Nodes im MA-Net-Modus: Node 1 "
                        "2.0.0.11, Node 2 2.0.0.12) – zum Zusammenführen in der Geräteliste entfernen"),
              events.end());
    EXPECT_EQ(monitor->nodeCount(), 3);  // each unit once, although heard twice
}

TEST_F(AddressGroupsTest, StationsNameAndTemplateConfiguredDevices) {
    auto byAddress = groupDevice("10.0.0.21", "10.0.0.21");
    auto byUser = groupDevice("Pult FOH", "10.0.0.22");
    auto npu = groupDevice("NPU", "10.0.0.23");
    npu.templateID = "ma2-console";
    configure({byAddress, byUser, npu});
    auto named = groupStation("10.0.0.21", "", "grandMA2 full-size");
    named.info.stationName = "  FOH Main ";
    auto other = groupStation("10.0.0.22", "", "grandMA2 light");
    other.info.stationName = "Licht 2";
    auto pu = groupStation("10.0.0.23", "", "NPU", 2);
    auto onpc = groupStation("10.0.0.24", "", "grandMA3 onPC", 0, MANet::Version::ma3);
    monitor->setSightingsForTests({named, other, pu, onpc}, {});

    const auto& devices = monitor->config().devices;
    EXPECT_EQ(devices[0].name, "FOH Main");
    EXPECT_EQ(devices[0].templateID, "ma2-console");
    EXPECT_TRUE(devices[0].snmp);
    EXPECT_EQ(devices[1].name, "Pult FOH");  // given by a person: kept
    EXPECT_EQ(devices[1].templateID, "ma2-console");
    EXPECT_EQ(devices[2].templateID, "ma2-npu");
    const auto events = texts(*monitor);
    EXPECT_NE(std::find(events.begin(), events.end(), "10.0.0.21 als „FOH Main“ erkannt (MA-Net2, Pult)"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "10.0.0.22 als „Pult FOH“ erkannt (MA-Net2, Pult)"), events.end());

    // Named and templated: later refreshes change nothing and log nothing.
    const auto count = monitor->events().size();
    monitor->setSightingsForTests({named, other, pu, onpc}, {});
    EXPECT_EQ(monitor->events().size(), count);
}

}  // namespace
}  // namespace qv
