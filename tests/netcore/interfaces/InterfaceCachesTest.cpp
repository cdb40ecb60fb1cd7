// The 30-second port-name and VLAN caches, VLAN invalidation and the lifelong MAC cache, fed from a
// hand-made device tree and VLAN file, with a clock that the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NetCore/interfaces/InterfaceCaches.h"
#include "NetCore/interfaces/NetInterface.h"
#include "netcore/interfaces/FakeSysfs.h"

namespace qv {
namespace {

class InterfaceCachesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InterfaceCaches::useSourcesForTesting({sysfs.root(), sysfs.path("vlan-config")});
        InterfaceCaches::useClockForTesting([this] { return InterfaceCaches::TimePoint(std::chrono::seconds(clock.load())); });
    }
    void TearDown() override {
        InterfaceCaches::useSourcesForTesting({});
        InterfaceCaches::useClockForTesting({});
    }
    void writeVLANs(const std::string& rows) {
        sysfs.writeOutside("vlan-config", "VLAN Dev name\t | VLAN ID\nName-Type: VLAN_NAME_TYPE_RAW_PLUS_VID_NO_PAD\n" + rows);
    }

    FakeSysfs sysfs;
    std::atomic<long long> clock{1000};
};

TEST_F(InterfaceCachesTest, VLANsAreCachedForThirtySecondsAndInvalidatedOnRequest) {
    sysfs.ethernet("eth0", "pci");
    sysfs.virtualInterface("eth0.20").file("eth0.20", "ifalias", "Strom\n");
    writeVLANs("eth0.20        | 20  | eth0\n");
    using VLANTable = std::map<std::string, NetInterface::VLAN>;
    const VLANTable first{{"eth0.20", {"eth0.20", 20, "eth0", "Strom"}}};
    EXPECT_EQ(NetInterface::vlans(), first);

    writeVLANs("eth0.20        | 20  | eth0\neth0.30        | 30  | eth0\n");
    clock += 29;
    EXPECT_EQ(NetInterface::vlans(), first) << "still fresh after 29 s";
    clock += 1;
    EXPECT_EQ(NetInterface::vlans().size(), 2u) << "read again after 30 s";

    writeVLANs("");
    EXPECT_EQ(NetInterface::vlans().size(), 2u);
    NetInterface::invalidateVLANCache();
    EXPECT_TRUE(NetInterface::vlans().empty()) << "read again after invalidation";

    // An empty table is cached as well.
    writeVLANs("eth0.20        | 20  | eth0\n");
    EXPECT_TRUE(NetInterface::vlans().empty());
    clock -= 100;  // a clock that runs backwards keeps the table
    EXPECT_TRUE(NetInterface::vlans().empty());
}

TEST_F(InterfaceCachesTest, AMissingVLANFileGivesNoVLANs) {
    EXPECT_TRUE(NetInterface::vlans().empty());
}

TEST_F(InterfaceCachesTest, HardwareNamesAreCachedForThirtySeconds) {
    sysfs.ethernet("eth0", "pci");
    EXPECT_EQ(NetInterface::hardwareNames(), (std::map<std::string, std::string>{{"eth0", "Ethernet"}}));
    sysfs.ethernet("enx1", "usb");
    NetInterface::invalidateVLANCache();  // concerns VLANs only
    clock += 29;
    EXPECT_EQ(NetInterface::hardwareNames().size(), 1u);
    clock += 1;
    EXPECT_EQ(NetInterface::hardwareNames(),
              (std::map<std::string, std::string>{{"eth0", "Ethernet"}, {"enx1", "USB-Ethernet"}}));
}

TEST_F(InterfaceCachesTest, MacAddressesAreReadOnceEvenWhenEmpty) {
    sysfs.ethernet("eth0", "pci").file("eth0", "address", "0:11:22:33:44:5\n");
    sysfs.virtualInterface("eth9").file("eth9", "address", "00:11:22:33:44\n");
    const std::vector<std::uint8_t> mac{0x00, 0x11, 0x22, 0x33, 0x44, 0x05};
    EXPECT_EQ(NetInterface::macAddress("eth0"), mac);
    EXPECT_TRUE(NetInterface::macAddress("eth9").empty());

    sysfs.file("eth0", "address", "aa:aa:aa:aa:aa:aa\n");
    sysfs.file("eth9", "address", "aa:aa:aa:aa:aa:aa\n");
    clock += 100000;
    NetInterface::invalidateVLANCache();
    EXPECT_EQ(NetInterface::macAddress("eth0"), mac);
    EXPECT_TRUE(NetInterface::macAddress("eth9").empty()) << "a failed lookup is not repeated";
    EXPECT_TRUE(NetInterface::macAddress("nosuch").empty());
}

TEST_F(InterfaceCachesTest, AllAdaptersCombinesPortsVLANsAndLinkState) {
    sysfs.ethernet("eth0", "pci").file("eth0", "operstate", "up\n");
    sysfs.ethernet("eth1", "pci").file("eth1", "operstate", "down\n");
    sysfs.virtualInterface("eth0.20").file("eth0.20", "operstate", "up\n");
    sysfs.virtualInterface("eth1.30").file("eth1.30", "operstate", "lowerlayerdown\n");
    sysfs.virtualInterface("veth0").file("veth0", "operstate", "up\n");  // neither port nor VLAN
    writeVLANs("eth0.20 | 20 | eth0\neth1.30 | 30 | eth1\n");
    const auto adapters = NetInterface::allAdapters();
    std::vector<std::string> order;
    for (const auto& a : adapters) order.push_back(a.name + (a.linkActive ? " +" : " -"));
    EXPECT_EQ(order, (std::vector<std::string>{"Ethernet (eth0) +", "VLAN 20 · Ethernet (eth0) +",
                                               "Ethernet (eth1) -", "VLAN 30 · Ethernet (eth1) -"}));
    ASSERT_EQ(adapters.size(), 4u);
    EXPECT_EQ(adapters[1].parentLinkActive, true);
    EXPECT_EQ(adapters[3].parentLinkActive, false);
    EXPECT_EQ(adapters[0].parentLinkActive, std::nullopt);
}

TEST_F(InterfaceCachesTest, ConcurrentReadersAndInvalidationDoNotDeadlock) {
    sysfs.ethernet("eth0", "pci");
    writeVLANs("eth0.20 | 20 | eth0\n");
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t == 0) NetInterface::invalidateVLANCache();
                if (t == 1) ++clock;
                if (NetInterface::vlans().size() != 1) wrong = true;
                if (NetInterface::hardwareNames().size() != 1) wrong = true;
                if (!NetInterface::macAddress("eth0").empty()) wrong = true;
                (void)NetInterface::allAdapters();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace qv
