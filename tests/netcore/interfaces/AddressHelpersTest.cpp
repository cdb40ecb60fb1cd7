// Address helpers, the same-subnet merge, the automatic exclusion and the stored form of NetInterface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "NetCore/interfaces/NetInterface.h"

namespace qv {
namespace {

NetInterface record(const std::string& name, const std::string& address, const std::string& netmask,
                    std::string hardwarePort = {}) {
    return NetInterface(name, 0, address, netmask, "", false, name, std::move(hardwarePort));
}

TEST(NetInterfaceAddress, IpToUInt32AcceptsOnlyStrictDottedQuads) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {"0.0.0.0", 0u},
        {"255.255.255.255", std::numeric_limits<std::uint32_t>::max()},
        {"10.20.0.5", 0x0A140005u},
        {"192.168.1.1", 0xC0A80101u},
        {"10.0.0.256", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.1.2", std::nullopt},
        {"router.local", std::nullopt},
        {"", std::nullopt},
        {" 10.0.0.1", std::nullopt},
        {"10.0.0.1 ", std::nullopt},
        {"-1.0.0.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetInterface::ipToUInt32(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(NetInterface::ipToUInt32(std::string("10.0.0.1\0x", 10)), std::nullopt);
}

TEST(NetInterfaceAddress, Uint32ToIPWritesMostSignificantOctetFirstAndRoundTrips) {
    EXPECT_EQ(NetInterface::uint32ToIP(0), "0.0.0.0");
    EXPECT_EQ(NetInterface::uint32ToIP(0xFFFFFFFFu), "255.255.255.255");
    EXPECT_EQ(NetInterface::uint32ToIP(0xC0A80001u), "192.168.0.1");
    for (const char* text : {"1.2.3.4", "172.16.254.3", "169.254.255.1"}) {
        EXPECT_EQ(NetInterface::uint32ToIP(*NetInterface::ipToUInt32(text)), text);
    }
}

TEST(NetInterfaceAddress, IpStringWritesTheSocketAddress) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, "10.42.0.1", &address.sin_addr), 1);
    EXPECT_EQ(NetInterface::ipString(address), "10.42.0.1");
}

TEST(NetInterfaceAddress, SubnetCountsMaskBitsAndFallsBackToTheAddress) {
    const struct {
        const char* address;
        const char* netmask;
        const char* subnet;
    } cases[] = {
        {"10.20.0.5", "255.255.0.0", "10.20.0.0/16"},
        {"192.168.1.77", "255.255.255.0", "192.168.1.0/24"},
        {"192.168.1.77", "255.255.255.255", "192.168.1.77/32"},
        {"192.168.1.77", "0.0.0.0", "0.0.0.0/0"},
        {"10.1.2.3", "255.0.255.0", "10.0.2.0/16"},  // non-contiguous mask: bits are counted
        {"10.20.0.5", "255.255.0", "10.20.0.5"},
        {"not-an-ip", "255.255.0.0", "not-an-ip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record("en0", c.address, c.netmask).subnet(), c.subnet) << c.address << " " << c.netmask;
    }
}

TEST(NetInterfaceAddress, ContainsTestsThePrimaryAddressOnly) {
    NetInterface eth = record("eth0", "192.168.1.10", "255.255.255.0");
    eth.extraAddresses = {"10.0.0.1"};
    EXPECT_TRUE(eth.contains("192.168.1.200"));
    EXPECT_TRUE(eth.contains("192.168.1.10"));
    EXPECT_FALSE(eth.contains("192.168.2.1"));
    EXPECT_FALSE(eth.contains("10.0.0.2"));  // extra addresses are not consulted
    EXPECT_FALSE(eth.contains("192.168.1"));
    EXPECT_FALSE(record("eth0", "192.168.1.10", "bogus").contains("192.168.1.11"));
    EXPECT_FALSE(record("eth0", "bogus", "255.255.255.0").contains("192.168.1.11"));
}

TEST(NetInterfaceAddress, InterfaceForPicksTheFirstMatchInListOrder) {
    const std::vector<NetInterface> list = {
        record("eth0", "10.0.0.1", "255.255.255.0"),
        record("eth1", "10.0.0.2", "255.0.0.0"),
        record("eth2", "10.0.0.3", "255.255.0.0"),
    };
    ASSERT_TRUE(NetInterface::interface("10.0.0.99", list));
    EXPECT_EQ(NetInterface::interface("10.0.0.99", list)->name, "eth0");
    EXPECT_EQ(NetInterface::interface("10.9.0.1", list)->name, "eth1");
    EXPECT_FALSE(NetInterface::interface("192.168.0.1", list));
    EXPECT_FALSE(NetInterface::interface("10.0.0.99", {}));
}

TEST(NetInterfaceAddress, IdAndAddresses) {
    NetInterface eth = record("vlan0", "192.168.0.96", "255.255.255.0");
    eth.extraAddresses = {"192.168.0.76"};
    EXPECT_EQ(eth.id(), "vlan0/192.168.0.96");
    EXPECT_EQ(eth.addresses(), (std::vector<std::string>{"192.168.0.96", "192.168.0.76"}));
}

TEST(NetInterfaceAddress, HiddenOnLinuxHidesFallbackAlwaysAndHotspotOnlyOnWireless) {
    const struct {
        const char* ip;
        bool wireless;
        bool hidden;
    } cases[] = {
        {NetInterface::fallbackAddress, false, true},
        {NetInterface::fallbackAddress, true, true},
        {NetInterface::hotspotAddress, false, false},
        {NetInterface::hotspotAddress, true, true},
        {"10.42.0.2", true, false},
        {"192.168.1.1", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetInterface::hiddenOnLinux(c.ip, c.wireless), c.hidden) << c.ip << " " << c.wireless;
    }
    EXPECT_STREQ(NetInterface::fallbackAddress, "169.254.255.1");
    EXPECT_STREQ(NetInterface::hotspotAddress, "10.42.0.1");
}

TEST(NetInterfaceExclusion, WirelessBridgeContainerAndVpnInterfacesAreExcluded) {
    const struct {
        const char* name;
        const char* port;
        bool excluded;
    } cases[] = {
        {"en1", "Wi-Fi", true},
        {"en7", "iPhone USB", true},
        {"wlp2s0", "WLAN", true},
        {"en3", "Thunderbolt Bridge", true},
        {"en8", "Bluetooth-PAN", true},
        {"en9", "AirPort", true},
        {"wlan0", "", true},
        {"bridge100", "", true},
        {"br-3f2a9c", "", true},
        {"docker0", "", true},
        {"veth12ab", "", true},
        {"virbr0", "", true},
        {"wg0", "", true},
        {"tailscale0", "", true},
        {"awdl0", "", true},
        {"en0", "Ethernet", false},
        {"en5", "USB LAN", false},
        {"enx00e04c680001", "USB-Ethernet", false},
        {"eth0", "Ethernet", false},
        {"br0", "Bridge", false},   // only "br-" is a container bridge prefix
        {"utun3", "", false},       // a tunnel without port: the rule looks at nothing else
        {"Wlan0", "", false},       // name prefixes are case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record(c.name, "10.0.0.1", "255.0.0.0", c.port).isAutoExcluded(), c.excluded)
            << c.name << " / " << c.port;
    }
}

TEST(NetInterfaceMerge, AliasesOfOneSubnetJoinTheFirstRecord) {
    const std::vector<NetInterface> input = {
        record("en0", "10.0.0.1", "255.0.0.0"),
        record("vlan0", "192.168.0.96", "255.255.255.0"),
        record("vlan0", "192.168.0.76", "255.255.255.0"),
        record("vlan0", "2.0.0.96", "255.0.0.0"),
    };
    const auto merged = NetInterface::mergeSameSubnet(input);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].name, "en0");
    EXPECT_EQ(merged[1].addresses(), (std::vector<std::string>{"192.168.0.96", "192.168.0.76"}));
    EXPECT_EQ(merged[2].address, "2.0.0.96");
    EXPECT_TRUE(merged[2].extraAddresses.empty());
}

TEST(NetInterfaceMerge, DuplicatesMasksAndOtherInterfacesStaySeparateOrDrop) {
    // The same address twice gives one record without extras.
    auto same = NetInterface::mergeSameSubnet(
        {record("eth0", "10.1.0.5", "255.255.0.0"), record("eth0", "10.1.0.5", "255.255.0.0")});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(same[0].extraAddresses.empty());

    // A third address already among the extras is dropped as well.
    auto thrice = NetInterface::mergeSameSubnet({record("eth0", "10.1.0.5", "255.255.0.0"),
                                                 record("eth0", "10.1.0.6", "255.255.0.0"),
                                                 record("eth0", "10.1.0.6", "255.255.0.0")});
    ASSERT_EQ(thrice.size(), 1u);
    EXPECT_EQ(thrice[0].extraAddresses, std::vector<std::string>{"10.1.0.6"});

    // A different mask text, another interface or an unparsable address stays a record of its own.
    auto apart = NetInterface::mergeSameSubnet({record("eth0", "10.1.0.5", "255.255.0.0"),
                                                record("eth0", "10.1.0.6", "255.255.255.0"),
                                                record("eth1", "10.1.0.7", "255.255.0.0"),
                                                record("eth0", "bogus", "255.255.0.0")});
    EXPECT_EQ(apart.size(), 4u);

    // Only the address of a merged record is kept; its other fields are discarded.
    NetInterface second = record("eth0", "10.1.0.9", "255.255.0.0", "Ethernet");
    second.isPointToPoint = true;
    auto kept = NetInterface::mergeSameSubnet({record("eth0", "10.1.0.5", "255.255.0.0"), second});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].hardwarePort, "");
    EXPECT_FALSE(kept[0].isPointToPoint);
}

TEST(NetInterfaceRecord, EqualityAndHashCoverEveryField) {
    const NetInterface base("eth0.20", 7, "10.20.0.5", "255.255.0.0", "10.20.255.255", false, "VLAN 20 · eth0",
                            "", 20, "eth0");
    std::vector<NetInterface> variants(8, base);
    variants[0].index = 8;
    variants[1].extraAddresses = {"10.20.0.6"};
    variants[2].isPointToPoint = true;
    variants[3].displayName = "x";
    variants[4].hardwarePort = "Ethernet";
    variants[5].vlanTag.reset();
    variants[6].vlanParent = "eth1";
    variants[7].broadcast = "";
    std::unordered_set<NetInterface> set{base};
    EXPECT_EQ(set.count(NetInterface(base)), 1u);
    for (const auto& variant : variants) {
        EXPECT_NE(variant, base);
        set.insert(variant);
    }
    EXPECT_EQ(set.size(), variants.size() + 1);
}

TEST(NetInterfaceJSON, WritesKeysInOrderAndVlanTagOnlyWhenPresent) {
    NetInterface eth("eth0", 2, "10.0.0.5", "255.0.0.0", "10.255.255.255", false, "Ethernet", "Ethernet");
    eth.extraAddresses = {"10.0.0.6"};
    EXPECT_EQ(eth.toJSON().dump(),
              R"({"name":"eth0","index":2,"address":"10.0.0.5","netmask":"255.0.0.0","broadcast":"10.255.255.255",)"
              R"("extraAddresses":["10.0.0.6"],"isPointToPoint":false,"displayName":"Ethernet",)"
              R"("hardwarePort":"Ethernet","vlanParent":""})");

    const NetInterface vlan("eth0.20", 9, "10.20.0.5", "255.255.0.0", "10.20.255.255", true, "VLAN 20 · Ethernet",
                            "", 20, "eth0");
    const auto json = vlan.toJSON();
    EXPECT_EQ(json.at("vlanTag"), 20);
    EXPECT_EQ(NetInterface::fromJSON(json), vlan);
    EXPECT_EQ(NetInterface::fromJSON(nlohmann::json::parse(json.dump())), vlan);
    EXPECT_EQ(NetInterface::fromJSON(nlohmann::json::parse(eth.toJSON().dump())), eth);
}

TEST(NetInterfaceJSON, AMissingOrMistypedMemberRejectsTheRecord) {
    const NetInterface eth("eth0", 2, "10.0.0.5", "255.0.0.0", "10.255.255.255");
    const nlohmann::json good = nlohmann::json::parse(eth.toJSON().dump());
    ASSERT_TRUE(NetInterface::fromJSON(good));

    for (const char* key : {"name", "index", "address", "netmask", "broadcast", "extraAddresses", "isPointToPoint",
                            "displayName", "hardwarePort", "vlanParent"}) {
        nlohmann::json missing = good;
        missing.erase(key);
        EXPECT_FALSE(NetInterface::fromJSON(missing)) << "without " << key;
    }
    const struct {
        const char* key;
        nlohmann::json value;
    } wrong[] = {
        {"name", 5},
        {"index", -1},
        {"index", 4294967296LL},
        {"index", 1.5},
        {"index", "2"},
        {"isPointToPoint", "false"},
        {"extraAddresses", nlohmann::json::array({1})},
        {"extraAddresses", "10.0.0.6"},
        {"vlanTag", "20"},
        {"vlanTag", 3.25},
        {"hardwarePort", nullptr},
    };
    for (const auto& w : wrong) {
        nlohmann::json bad = good;
        bad[w.key] = w.value;
        EXPECT_FALSE(NetInterface::fromJSON(bad)) << w.key << " = " << w.value.dump();
    }
    nlohmann::json nullTag = good;
    nullTag["vlanTag"] = nullptr;
    ASSERT_TRUE(NetInterface::fromJSON(nullTag));
    EXPECT_FALSE(NetInterface::fromJSON(nullTag)->vlanTag);
    nlohmann::json maxIndex = good;
    maxIndex["index"] = 4294967295LL;
    ASSERT_TRUE(NetInterface::fromJSON(maxIndex));
    EXPECT_EQ(NetInterface::fromJSON(maxIndex)->index, 4294967295u);
    EXPECT_FALSE(NetInterface::fromJSON(nlohmann::json::array()));
}

}  // namespace
}  // namespace qv
