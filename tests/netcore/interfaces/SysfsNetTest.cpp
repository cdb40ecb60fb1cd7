// Hardware ports, link state, alias and MAC address from a device tree laid out like /sys/class/net.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "NetCore/interfaces/SysfsNet.h"
#include "netcore/interfaces/FakeSysfs.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SysfsNetPorts, NamesAdaptersByKindAndLeavesVirtualInterfacesOut) {
    FakeSysfs sysfs;
    sysfs.ethernet("eth0", "pci");
    sysfs.ethernet("enp3s0", "pci");
    sysfs.ethernet("enx00e04c680001", "usb");
    sysfs.ethernet("wlp2s0", "pci").file("wlp2s0", "uevent", "DEVTYPE=wlan\nINTERFACE=wlp2s0\n");
    sysfs.ethernet("wlan1", "usb").dir("wlan1", "wireless");
    sysfs.ethernet("wlan2", "pci").link("wlan2", "phy80211", "../../ieee80211/phy2");
    sysfs.ethernet("bnep0", "bluetooth");
    sysfs.ethernet("virt0", "virtio");
    sysfs.ethernet("ib0", "pci").file("ib0", "type", "32\n");  // not Ethernet-type
    sysfs.virtualInterface("lo").file("lo", "type", "772\n");
    sysfs.virtualInterface("eth0.20");
    sysfs.virtualInterface("veth1a2b");
    // A bridge over a physical adapter is a port; a container bridge over veth members is not.
    sysfs.virtualInterface("br0").dir("br0", "bridge").dir("br0", "brif/eth1");
    sysfs.ethernet("eth1", "pci");
    sysfs.virtualInterface("docker0").dir("docker0", "bridge").dir("docker0", "brif/veth1a2b");
    sysfs.virtualInterface("br1").dir("br1", "bridge");  // no members

    const std::map<std::string, std::string> expected{
        {"eth0", "Ethernet"},         {"enp3s0", "Ethernet"},  {"enx00e04c680001", "USB-Ethernet"},
        {"wlp2s0", "WLAN"},           {"wlan1", "WLAN"},       {"wlan2", "WLAN"},
        {"bnep0", "Bluetooth-PAN"},   {"virt0", "Ethernet"},   {"br0", "Bridge"},
        {"eth1", "Ethernet"},
    };
    EXPECT_EQ(SysfsNet(sysfs.root()).hardwarePorts(), expected);
    EXPECT_EQ(SysfsNet(sysfs.root()).hardwarePort(".."), std::nullopt);
    EXPECT_TRUE(SysfsNet(sysfs.root() + "/missing").hardwarePorts().empty());
}

TEST(SysfsNetLink, ActiveMeansOperstateUpOrUnknownWithCarrier) {
    FakeSysfs sysfs;
    const struct {
        const char* name;
        const char* operstate;  // nullptr: no file
        const char* carrier;    // nullptr: no file (as when the interface is down)
        bool active;
    } cases[] = {
        {"a", "up\n", "1\n", true},
        {"b", "up\n", nullptr, true},
        {"c", "down\n", nullptr, false},
        {"d", "unknown\n", "1\n", true},
        {"e", "unknown\n", "0\n", false},
        {"f", "unknown\n", nullptr, false},
        {"g", "dormant\n", "1\n", false},
        {"h", "lowerlayerdown\n", "0\n", false},
        {"i", nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        sysfs.virtualInterface(c.name);
        if (c.operstate) sysfs.file(c.name, "operstate", c.operstate);
        if (c.carrier) sysfs.file(c.name, "carrier", c.carrier);
    }
    const SysfsNet net(sysfs.root());
    for (const auto& c : cases) EXPECT_EQ(net.linkActive(c.name), c.active) << c.name;
    EXPECT_FALSE(net.linkActive("absent"));
}

TEST(SysfsNetFacts, AliasAndMacAddress) {
    FakeSysfs sysfs;
    sysfs.ethernet("eth0", "pci").file("eth0", "address", "00:e0:4c:68:0A:ff\n").file("eth0", "ifalias", "Strom\n");
    sysfs.virtualInterface("tun0").file("tun0", "address", "\n").file("tun0", "ifalias", "");
    const SysfsNet net(sysfs.root());
    EXPECT_EQ(net.alias("eth0"), "Strom");
    EXPECT_EQ(net.alias("tun0"), "");
    EXPECT_EQ(net.alias("absent"), "");
    EXPECT_EQ(net.macAddress("eth0"), (Bytes{0x00, 0xe0, 0x4c, 0x68, 0x0a, 0xff}));
    EXPECT_EQ(net.macAddress("tun0"), Bytes{});
    EXPECT_EQ(net.macAddress("absent"), Bytes{});
    EXPECT_EQ(net.macAddress("../eth0"), Bytes{});
}

TEST(SysfsNetFacts, ParseMACNeedsExactlySixHexGroups) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"0:11:22:33:44:5", {0x00, 0x11, 0x22, 0x33, 0x44, 0x05}},
        {"aa:bb:cc:dd:ee:ff\n", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}},
        {"0:11:22:33:44", {}},
        {"0:11:22:33:44:55:66", {}},
        {"0:11:zz:22:33:44:55", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},  // a non-hex group is skipped
        {"0:11::22:33:44:55", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},    // empty groups are dropped
        {"100:11:22:33:44:55", {}},                                     // 0x100 is no byte
        {"00:00:00:00:00:00", {0, 0, 0, 0, 0, 0}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SysfsNet::parseMAC(c.text), c.bytes) << c.text;
}

TEST(SysfsNetFacts, InterfaceNamesAreSinglePathComponents) {
    for (const char* good : {"eth0", "eth0.20", "br-3f2a", "enx00e04c680001"}) {
        EXPECT_TRUE(SysfsNet::isInterfaceName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "a/b", "../etc"}) EXPECT_FALSE(SysfsNet::isInterfaceName(bad)) << bad;
}

TEST(SysfsNetFacts, ReadSmallFileStopsAtTheLimit) {
    FakeSysfs sysfs;
    sysfs.virtualInterface("x").file("x", "big", std::string(10000, 'a'));
    EXPECT_EQ(SysfsNet::readSmallFile(sysfs.root() + "/x/big", 5000).size(), 5000u);
    EXPECT_EQ(SysfsNet::readSmallFile(sysfs.root() + "/x/big").size(), 10000u);
    EXPECT_EQ(SysfsNet::readSmallFile(sysfs.root() + "/x/none"), "");
}

}  // namespace
}  // namespace qv
