// Local adapters: which remembered adapters are down, which down or missing adapter explains an
// address, the stored list of remembered adapters and the VLAN listing's text parser.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

NetInterface remembered(const std::string& name, const std::string& address) {
    return NetInterface(name, 0, address, "255.255.255.0", "", false, "", "", std::nullopt, "");
}

class NetHealthAdaptersTest : public HealthFixture {};

TEST_F(NetHealthAdaptersTest, DownAdaptersExplainOnlyAddressesNoWorkingAdapterServes) {
    const std::map<std::string, NetInterface> known{{"vlan0", remembered("vlan0", "192.168.0.96")},
                                                    {"en26", remembered("en26", "192.168.230.46")}};
    NetHealth::LiveLinks live{{"en26", {false, {}}}, {"vlan0", {true, {}}}};
    EXPECT_EQ(NetHealth::downAdapterNames(known, live), (std::set<std::string>{"en26", "vlan0"}));
    live["vlan0"].addresses = {"192.168.0.96"};
    EXPECT_EQ(NetHealth::downAdapterNames(known, live), (std::set<std::string>{"en26"}));

    struct Case {
        std::map<std::string, std::string> down;
        std::string address;
        std::optional<std::string> cause;
    } cases[] = {
        {{{"en26", "AX88179B"}, {"vlan0", "MA net"}}, "192.168.0.124", "Rechner-Adapter MA net"},
        {{{"en26", "AX88179B"}, {"vlan0", "MA net"}}, "10.0.0.5", std::nullopt},
        {{{"en26", "AX88179B"}}, "192.168.0.124", std::nullopt},
        {{}, "192.168.0.124", std::nullopt},
        {{{"en26", "AX88179B"}}, "kein-ip", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NetHealth::downAdapter(c.address, known, c.down), c.cause) << c.address;
}

// A missing adapter is the cause only for devices in its own subnet; a device in no network the
// host knows is not put behind every missing adapter.
TEST_F(NetHealthAdaptersTest, AMissingAdapterExplainsOnlyItsOwnSubnet) {
    hostAdapters = {adapter("eth0", 9002, "10.0.0.5"), adapter("eth1", 9004, "10.1.1.5")};
    auto config = monitor->config();
    config.interfaces = {"eth0", "eth1"};
    config.interfaceLabels = {{"eth1", "Licht-Netz"}};
    monitor->setConfig(config);
    monitor->checkInterfaceChanges();
    health->trackAdapters({{"eth0", {true, {"10.0.0.5"}}}, {"eth1", {true, {"10.1.1.5"}}}});
    EXPECT_EQ(health->knownAdapters().size(), 2u);
    EXPECT_TRUE(health->downAdapters().empty());

    hostAdapters = {adapter("eth0", 9002, "10.0.0.5")};
    monitor->checkInterfaceChanges();
    health->trackAdapters({{"eth0", {true, {"10.0.0.5"}}}});
    // It worked before, so it is down, not missing.
    EXPECT_EQ(health->downAdapters(), (std::map<std::string, std::string>{{"eth1", "Licht-Netz"}}));
    EXPECT_TRUE(health->missingAdapters().empty());
    EXPECT_EQ(health->downAdapter("10.1.1.77"), "Rechner-Adapter Licht-Netz");
    EXPECT_EQ(health->downAdapter("10.0.0.77"), std::nullopt);
    EXPECT_EQ(health->downAdapter("172.16.0.1"), std::nullopt);

    // The adapter is the cause of a device's outage behind it, and it is remembered across restarts.
    const auto node = addDevice(1, "Node", "10.1.1.77", NetDeviceRole::node);
    EXPECT_EQ(health->failedAncestor(node.id), "Rechner-Adapter Licht-Netz");
    EXPECT_EQ(NetHealth::loadKnownAdapters().size(), 2u);
}

TEST_F(NetHealthAdaptersTest, StoredAdaptersReadAllOrNothing) {
    const auto store = [](const std::string& text) {
        UserDefaults::standard().setData(NetHealth::knownAdaptersKey, UserDefaults::Bytes(text.begin(), text.end()));
    };
    store(R"([{"name":"en5","address":"10.0.0.2","netmask":"255.0.0.0","vlanParent":"","displayName":"USB"}])");
    const auto read = NetHealth::loadKnownAdapters();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at("en5").displayName, "USB");
    EXPECT_EQ(read.at("en5").netmask, "255.0.0.0");
    store(R"([{"name":"en5","address":"10.0.0.2","netmask":"255.0.0.0","vlanParent":"","displayName":"USB"},
              {"name":"en6","address":"10.0.0.3","netmask":"255.0.0.0","vlanParent":""}])");
    EXPECT_TRUE(NetHealth::loadKnownAdapters().empty());
}

TEST(NetHealthVLANText, ListingLinesGiveInterfaceTags) {
    const auto tags = NetInterface::parseIfconfigVLANs(
        "vlan0: flags=8843<UP> mtu 1500\n\tvlan: 20 parent interface: en0\nen0: flags=8863<UP>\n\tvlan: keine\n");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags.at("vlan0").tag, 20);
    EXPECT_EQ(NetInterface::parseIfconfigVLANs("\tvlan: 7 parent interface: en0\n").count(""), 1u);
    EXPECT_EQ(NetInterface::parseProcVLANs("VLAN Dev name | VLAN ID\nName-Type: VLAN_NAME_TYPE_RAW_PLUS_VID_NO_PAD\n"
                                           "eth0.20        | 20  | eth0\n")
                  .at("eth0.20")
                  .tag,
              20);
}

}  // namespace
}  // namespace qv::test
