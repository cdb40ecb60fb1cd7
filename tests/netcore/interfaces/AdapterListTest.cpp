// The adapter list: which devices, in which order, with which names and link states.
#include <gtest/gtest.h>

#include <algorithm>

#include "NetCore/interfaces/AdapterList.h"

namespace qv {
namespace {

using Adapter = NetInterface::Adapter;

std::vector<std::string> devices(const std::vector<Adapter>& adapters) {
    std::vector<std::string> names;
    for (const auto& a : adapters) names.push_back(a.device);
    return names;
}

TEST(AdapterList, ActiveFirstThenNaturalNameOrder) {
    const std::map<std::string, std::string> ports{
        {"eth10", "Ethernet"}, {"eth2", "Ethernet"}, {"eth1", "Ethernet"}, {"wlan0", "WLAN"}, {"Eth3", "Ethernet"}};
    const std::map<std::string, bool> link{{"eth10", true}, {"wlan0", true}, {"eth2", false}};
    const auto adapters = AdapterList::build(ports, {}, link, {});
    EXPECT_EQ(devices(adapters), (std::vector<std::string>{"eth10", "wlan0", "eth1", "eth2", "Eth3"}));
    EXPECT_TRUE(adapters[0].linkActive);
    EXPECT_FALSE(adapters[2].linkActive);  // no state known: inactive
}

TEST(AdapterList, NamesAddressesAndVLANParents) {
    const std::map<std::string, std::string> ports{{"en5", "USB LAN"}, {"en6", "USB LAN"}, {"en0", "Ethernet"}};
    const std::map<std::string, NetInterface::VLAN> vlans{
        {"vlan0", {"vlan0", 20, "en5", "Strom"}},
        {"vlan1", {"vlan1", 30, "", "VLAN 30"}},
        {"vlan2", {"vlan2", 40, "tap9", ""}},  // parent that is no port and has no state
    };
    const std::map<std::string, bool> link{{"en5", true}, {"vlan0", true}, {"vlan1", false}};
    const std::map<std::string, std::string> addresses{{"en5", "192.168.1.20"}, {"vlan0", "10.20.0.5"},
                                                       {"lo", "127.0.0.1"}};
    const auto adapters = AdapterList::build(ports, vlans, link, addresses);
    ASSERT_EQ(devices(adapters), (std::vector<std::string>{"en5", "vlan0", "en0", "en6", "vlan1", "vlan2"}));

    Adapter en5{"en5", "USB LAN (en5)", "192.168.1.20", true, std::nullopt, "", std::nullopt};
    Adapter vlan0{"vlan0", "Strom · VLAN 20 · USB LAN (en5)", "10.20.0.5", true, 20, "en5", true};
    Adapter en0{"en0", "Ethernet", std::nullopt, false, std::nullopt, "", std::nullopt};
    Adapter vlan1{"vlan1", "VLAN 30 · ohne Träger-Adapter", std::nullopt, false, 30, "", false};
    Adapter vlan2{"vlan2", "VLAN 40 · tap9", std::nullopt, false, 40, "tap9", false};
    EXPECT_EQ(adapters[0], en5);
    EXPECT_EQ(adapters[1], vlan0);
    EXPECT_EQ(adapters[2], en0);
    EXPECT_EQ(adapters[3].name, "USB LAN (en6)");
    EXPECT_EQ(adapters[4], vlan1);
    EXPECT_EQ(adapters[5], vlan2);
    EXPECT_EQ(adapters[1].id(), "vlan0");
}

TEST(AdapterList, NaturalOrderComparesDigitRunsAsNumbers) {
    std::vector<std::string> names{"en10", "en2", "EN1", "en02", "en1a", "eth0.100", "eth0.20", "br0", "en"};
    std::sort(names.begin(), names.end(), AdapterList::namesInOrder);
    EXPECT_EQ(names, (std::vector<std::string>{"br0", "en", "EN1", "en1a", "en02", "en2", "en10", "eth0.20",
                                               "eth0.100"}));
    EXPECT_FALSE(AdapterList::namesInOrder("en2", "en2"));
}

TEST(AdapterList, NothingKnownGivesNothing) { EXPECT_TRUE(AdapterList::build({}, {}, {}, {}).empty()); }

}  // namespace
}  // namespace qv
