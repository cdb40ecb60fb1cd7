// Building interface records from the kernel's address table: filter, defaults, names, order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>

#include "NetCore/interfaces/KernelAddressTable.h"
#include "NetCore/interfaces/NetInterface.h"

namespace qv {
namespace {

// A hand-made address table: entries are linked in the order they are added.
class FakeTable {
public:
    struct Entry {
        std::string name;
        unsigned flags = IFF_UP | IFF_BROADCAST | IFF_RUNNING;
        const char* address = nullptr;  // IPv4 text; nullptr = no address
        const char* netmask = nullptr;  // nullptr = none
        const char* broadcast = nullptr;
        bool ipv6 = false;
    };

    void add(const Entry& entry) {
        ifaddrs& node = nodes_.emplace_back();
        node = ifaddrs{};
        names_.push_back(entry.name);
        node.ifa_name = names_.back().data();
        node.ifa_flags = entry.flags;
        if (entry.ipv6) {
            sockaddr_in6& six = six_.emplace_back();
            six = sockaddr_in6{};
            six.sin6_family = AF_INET6;
            node.ifa_addr = reinterpret_cast<sockaddr*>(&six);
        } else {
            node.ifa_addr = v4(entry.address);
        }
        node.ifa_netmask = v4(entry.netmask);
        node.ifa_broadaddr = v4(entry.broadcast);
        if (nodes_.size() > 1) nodes_[nodes_.size() - 2].ifa_next = &node;
    }
    const ifaddrs* first() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

private:
    sockaddr* v4(const char* text) {
        if (!text) return nullptr;
        sockaddr_in& address = v4_.emplace_back();
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        EXPECT_EQ(::inet_pton(AF_INET, text, &address.sin_addr), 1) << text;
        return reinterpret_cast<sockaddr*>(&address);
    }

    std::deque<ifaddrs> nodes_;  // deque: addresses stay valid while adding
    std::deque<std::string> names_;
    std::deque<sockaddr_in> v4_;
    std::deque<sockaddr_in6> six_;
};

std::uint32_t fakeIndex(const std::string& name) { return name == "en2" ? 12u : 0u; }

TEST(KernelTableRecords, KeepsOnlyUpNonLoopbackIPv4Entries) {
    FakeTable table;
    table.add({"lo", IFF_UP | IFF_LOOPBACK | IFF_RUNNING, "127.0.0.1", "255.0.0.0"});
    table.add({"en2", IFF_UP | IFF_BROADCAST, nullptr});                                // link entry without address
    table.add({"en2", IFF_UP | IFF_BROADCAST, nullptr, nullptr, nullptr, true});        // IPv6
    table.add({"en3", IFF_BROADCAST, "10.3.0.1", "255.255.0.0", "10.3.255.255"});       // down
    table.add({"en2", IFF_UP | IFF_BROADCAST, "169.254.7.9", "255.255.0.0", "169.254.255.255"});  // link-local stays
    const auto records = KernelAddressTable::usableRecords(table.first(), fakeIndex);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], NetInterface("en2", 12, "169.254.7.9", "255.255.0.0", "169.254.255.255", false, "en2"));
}

TEST(KernelTableRecords, MissingNetmaskAndBroadcastAreFilledIn) {
    FakeTable table;
    // No netmask: /24 and the broadcast of that mask.
    table.add({"en0", IFF_UP | IFF_BROADCAST, "192.168.5.20"});
    // A broadcast address without IFF_BROADCAST is not used; it is derived instead.
    table.add({"en1", IFF_UP, "10.1.2.3", "255.255.0.0", "10.1.2.99"});
    // Point-to-point: the union slot holds the peer, which must not become the broadcast.
    table.add({"ppp0", IFF_UP | IFF_POINTOPOINT, "10.64.0.2", "255.255.255.255", "10.64.0.1"});
    // A reported broadcast wins over the derived one.
    table.add({"en4", IFF_UP | IFF_BROADCAST, "172.16.0.9", "255.255.0.0", "172.16.0.255"});
    // No broadcast configured: the C library reports the own address, which must not be used.
    table.add({"en6", IFF_UP | IFF_BROADCAST, "10.6.0.1", "255.255.255.0", "10.6.0.1"});
    const auto records = KernelAddressTable::usableRecords(table.first(), fakeIndex);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].broadcast, "10.6.0.255");
    EXPECT_EQ(records[0].netmask, "255.255.255.0");
    EXPECT_EQ(records[0].broadcast, "192.168.5.255");
    EXPECT_EQ(records[1].broadcast, "10.1.255.255");
    EXPECT_EQ(records[2].broadcast, "10.64.0.2");
    EXPECT_TRUE(records[2].isPointToPoint);
    EXPECT_FALSE(records[0].isPointToPoint);
    EXPECT_EQ(records[3].broadcast, "172.16.0.255");
    for (const auto& r : records) {
        EXPECT_EQ(r.displayName, r.name);
        EXPECT_TRUE(r.hardwarePort.empty());
        EXPECT_FALSE(r.vlanTag);
    }
}

TEST(KernelTableRecords, CompletedAppliesNamesMergesAndSortsByCodePoint) {
    FakeTable table;
    table.add({"en2", IFF_UP | IFF_BROADCAST, "10.0.2.1", "255.255.255.0"});
    table.add({"vlan0", IFF_UP | IFF_BROADCAST, "192.168.0.96", "255.255.255.0"});
    table.add({"en10", IFF_UP | IFF_BROADCAST, "10.0.10.1", "255.255.255.0"});
    table.add({"vlan0", IFF_UP | IFF_BROADCAST, "192.168.0.76", "255.255.255.0"});
    table.add({"vlan0", IFF_UP | IFF_BROADCAST, "2.0.0.96", "255.0.0.0"});
    table.add({"en5", IFF_UP | IFF_BROADCAST, "10.0.5.1", "255.255.255.0"});
    table.add({"en6", IFF_UP | IFF_BROADCAST, "10.0.6.1", "255.255.255.0"});
    const std::map<std::string, std::string> ports = {
        {"en2", "Ethernet"}, {"en10", "Thunderbolt Ethernet"}, {"en5", "USB LAN"}, {"en6", "USB LAN"}};
    const std::map<std::string, NetInterface::VLAN> vlans = {{"vlan0", {"vlan0", 20, "en5", "Strom"}}};

    const auto list = KernelAddressTable::completed(
        KernelAddressTable::usableRecords(table.first(), fakeIndex), ports, vlans);
    std::vector<std::string> ids;
    for (const auto& r : list) ids.push_back(r.id());
    EXPECT_EQ(ids, (std::vector<std::string>{"en10/10.0.10.1", "en2/10.0.2.1", "en5/10.0.5.1", "en6/10.0.6.1",
                                             "vlan0/192.168.0.96", "vlan0/2.0.0.96"}));
    EXPECT_EQ(list[0].displayName, "Thunderbolt Ethernet");
    EXPECT_EQ(list[2].displayName, "USB LAN (en5)");
    EXPECT_EQ(list[2].hardwarePort, "USB LAN");
    EXPECT_EQ(list[4].displayName, "Strom · VLAN 20 · USB LAN (en5)");
    EXPECT_EQ(list[4].vlanTag, 20);
    EXPECT_EQ(list[4].vlanParent, "en5");
    EXPECT_EQ(list[4].hardwarePort, "");
    EXPECT_EQ(list[4].extraAddresses, std::vector<std::string>{"192.168.0.76"});
    EXPECT_EQ(list[5].displayName, list[4].displayName);  // both records of the VLAN are named
}

TEST(KernelTableLiveLinks, RunningNeedsUpAndRunningAndEveryNameGetsAnEntry) {
    FakeTable table;
    table.add({"eth0", IFF_UP | IFF_RUNNING, nullptr});
    table.add({"eth0", IFF_UP | IFF_RUNNING, "10.0.0.1", "255.0.0.0"});
    table.add({"eth0", IFF_UP | IFF_RUNNING, "10.0.0.2", "255.0.0.0"});
    table.add({"eth1", IFF_UP, "10.1.0.1", "255.0.0.0"});  // up, no link
    table.add({"eth2", IFF_RUNNING, nullptr});             // link but administratively down
    table.add({"eth3", IFF_UP | IFF_RUNNING, nullptr, nullptr, nullptr, true});  // IPv6 only
    const auto links = KernelAddressTable::liveLinks(table.first());
    using Link = NetInterface::LiveLink;
    EXPECT_EQ(links, (std::map<std::string, Link>{{"eth0", Link{true, {"10.0.0.1", "10.0.0.2"}}},
                                                   {"eth1", Link{false, {"10.1.0.1"}}},
                                                   {"eth2", Link{false, {}}},
                                                   {"eth3", Link{true, {}}}}));
}

TEST(KernelTableLookups, FirstAddressesAndTheFallbackCarrier) {
    FakeTable table;
    table.add({"eth1", IFF_BROADCAST, "169.254.255.1", "255.255.0.0"});  // down still counts
    table.add({"eth0", IFF_UP, "10.0.0.1", "255.0.0.0"});
    table.add({"eth0", IFF_UP, "10.0.0.2", "255.0.0.0"});
    table.add({"eth2", IFF_UP, "169.254.255.1", "255.255.0.0"});
    EXPECT_EQ(KernelAddressTable::firstAddresses(table.first()),
              (std::map<std::string, std::string>{{"eth0", "10.0.0.1"}, {"eth1", "169.254.255.1"},
                                                  {"eth2", "169.254.255.1"}}));
    EXPECT_EQ(KernelAddressTable::nameCarrying(table.first(), NetInterface::fallbackAddress), "eth1");
    EXPECT_EQ(KernelAddressTable::nameCarrying(table.first(), "10.9.9.9"), std::nullopt);
    EXPECT_EQ(KernelAddressTable::nameCarrying(nullptr, NetInterface::fallbackAddress), std::nullopt);
}

TEST(NetInterfaceList, TheHostListHasNoLoopbackAndIsSortedAndMerged) {
    const auto list = NetInterface::list();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        const unsigned flags = [&] {
            // The kernel must report the interface up and not loopback.
            const auto table = KernelAddressTable::read();
            for (const ifaddrs* e = table ? table->first() : nullptr; e; e = e->ifa_next) {
                if (r.name == e->ifa_name) return e->ifa_flags;
            }
            return 0u;
        }();
        EXPECT_TRUE(flags & IFF_UP) << r.name;
        EXPECT_FALSE(flags & IFF_LOOPBACK) << r.name;
        EXPECT_NE(r.address.rfind("127.", 0), 0u) << r.id();
        EXPECT_TRUE(NetInterface::ipToUInt32(r.address)) << r.id();
        EXPECT_FALSE(r.displayName.empty()) << r.id();
        EXPECT_EQ(r.index, ::if_nametoindex(r.name.c_str())) << r.id();
        if (i > 0) {
            EXPECT_LE(list[i - 1].name, r.name);
            EXPECT_FALSE(list[i - 1].name == r.name && list[i - 1].subnet() == r.subnet() &&
                         list[i - 1].netmask == r.netmask)
                << "unmerged alias " << r.id();
        }
    }
}

}  // namespace
}  // namespace qv
