// Parsers of VLAN listings, VLAN display names and unique port names.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NetCore/interfaces/NetInterface.h"

namespace qv {
namespace {

using VLAN = NetInterface::VLAN;
using VLANTable = std::map<std::string, VLAN>;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/interfaces/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProcVLANParser, ReadsTheKernelTableAndSkipsHeaderAndBrokenLines) {
    EXPECT_EQ(NetInterface::parseProcVLANs(
                  "VLAN Dev name\t | VLAN ID\nName-Type: VLAN_NAME_TYPE_RAW_PLUS_VID_NO_PAD\n"
                  "eth0.291       | 291  | eth0\nvlan201        | 201  | eth0"),
              (VLANTable{{"eth0.291", {"eth0.291", 291, "eth0", ""}}, {"vlan201", {"vlan201", 201, "eth0", ""}}}));

    // From a recorded file: a non-numeric tag and a four-field line are dropped; a later line wins.
    EXPECT_EQ(NetInterface::parseProcVLANs(fixture("proc-net-vlan-config.txt")),
              (VLANTable{{"eth0.291", {"eth0.291", 291, "eth0", ""}},
                         {"vlan201", {"vlan201", 201, "eth0", ""}},
                         {"enp3s0.10", {"enp3s0.10", 11, "enp3s0", ""}}}));
}

TEST(ProcVLANParser, TagMustBeAWholeDecimalInteger) {
    const struct {
        const char* line;
        std::optional<int> tag;
    } cases[] = {
        {"a | 10 | eth0", 10},
        {"a|+7|eth0", 7},
        {"a | -3 | eth0", -3},
        {"a | 1 0 | eth0", std::nullopt},
        {"a | 0x10 | eth0", std::nullopt},
        {"a | + | eth0", std::nullopt},
        {"a | 99999999999 | eth0", std::nullopt},
        {"a || 10 | eth0", 10},  // empty fields are dropped
        {"a | 10", std::nullopt},
        {"|||", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto table = NetInterface::parseProcVLANs(c.line);
        if (!c.tag) {
            EXPECT_TRUE(table.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(table.count("a"), 1u) << c.line;
        EXPECT_EQ(table.at("a").tag, *c.tag) << c.line;
        EXPECT_EQ(table.at("a").parent, "eth0") << c.line;
    }
}

TEST(IfconfigVLANParser, FindsTagAndParentPerDevice) {
    const VLANTable expected{{"vlan0", {"vlan0", 20, "en5", ""}}, {"vlan1", {"vlan1", 30, "", ""}}};
    EXPECT_EQ(NetInterface::parseIfconfigVLANs(
                  "en5: flags=8863<UP> mtu 1500\n\tstatus: active\nvlan0: flags=8843<UP> mtu 1500\n\tvlan: 20 "
                  "parent interface: en5\n\tinet 10.20.0.5 netmask 0xffff0000\n\tstatus: active\nvlan1: "
                  "flags=8842<> mtu 1500\n\tvlan: 30 parent interface: <none>\n"),
              expected);
    EXPECT_EQ(NetInterface::parseIfconfigVLANs(fixture("ifconfig-a.txt")), expected);
}

TEST(IfconfigVLANParser, EdgeCases) {
    // Before any header line the device is the empty text.
    EXPECT_EQ(NetInterface::parseIfconfigVLANs("\tvlan: 5 parent interface: en0\n"),
              (VLANTable{{"", {"", 5, "en0", ""}}}));
    // Without "interface:", or with nothing after it, the parent is empty; a later line replaces.
    EXPECT_EQ(NetInterface::parseIfconfigVLANs("v: x\n vlan: 5\n vlan: 6 parent interface:\n"),
              (VLANTable{{"v", {"v", 6, "", ""}}}));
    // A non-indented line without ":" is content, not a header.
    EXPECT_EQ(NetInterface::parseIfconfigVLANs("v: x\nvlan 7\n  vlan:   8   parent interface: en1\n"),
              (VLANTable{{"v", {"v", 8, "en1", ""}}}));
    // A non-numeric tag or an empty "vlan:" line adds nothing.
    EXPECT_TRUE(NetInterface::parseIfconfigVLANs("v: x\n\tvlan: abc parent interface: en1\n\tvlan:\n").empty());
    EXPECT_TRUE(NetInterface::parseIfconfigVLANs("").empty());
}

TEST(VLANNameParser, PairsUserNamesWithDevices) {
    const std::map<std::string, std::string> expected{{"vlan0", "Strom"}, {"vlan1", "VLAN 30"}};
    EXPECT_EQ(NetInterface::parseVLANNames(
                  "VLAN User Defined Name: Strom\nParent Device: en5\nDevice (\"Hardware\" Port): vlan0\nTag: "
                  "20\n\nVLAN User Defined Name: VLAN 30\nParent Device: en6\nDevice (\"Hardware\" Port): "
                  "vlan1\nTag: 30\n"),
              expected);
    // A block without a user name adds nothing, and a name does not leak into the next block.
    EXPECT_EQ(NetInterface::parseVLANNames(fixture("networksetup-listVLANs.txt")), expected);
    EXPECT_EQ(NetInterface::parseVLANNames("VLAN User Defined Name: A\nDevice: v0\nDevice: v1\n"),
              (std::map<std::string, std::string>{{"v0", "A"}}));
    EXPECT_TRUE(NetInterface::parseVLANNames("VLAN User Defined Name: A\nDevice v0\n").empty());
}

TEST(VLANDisplayName, CombinesUserNameTagAndParent) {
    const struct {
        VLAN vlan;
        const char* parentName;
        const char* expected;
    } cases[] = {
        {{"vlan0", 20, "en5", "Strom"}, "USB LAN (en5)", "Strom · VLAN 20 · USB LAN (en5)"},
        {{"vlan1", 30, "", "VLAN 30"}, "", "VLAN 30 · ohne Träger-Adapter"},
        {{"vlan1", 30, "", " vlan30\t"}, "", "VLAN 30 · ohne Träger-Adapter"},
        {{"vlan1", 30, "", "Vlan 3 0"}, "", "VLAN 30 · ohne Träger-Adapter"},
        {{"vlan1", 30, "", "VLAN 31"}, "", "VLAN 31 · VLAN 30 · ohne Träger-Adapter"},
        {{"eth0.40", 40, "eth0", "eth0.40"}, "", "VLAN 40 · eth0"},
        {{"eth0.40", 40, "eth0", ""}, "Ethernet", "VLAN 40 · Ethernet"},
        {{"eth0.40", 40, "eth0", "  \t "}, "", "VLAN 40 · eth0"},
        {{"eth0.40", 40, "eth0", " Licht "}, "", "Licht · VLAN 40 · eth0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.vlan.displayName(c.parentName), c.expected) << c.vlan.userName;
    }
}

TEST(UniqueName, AddsTheDeviceOnlyWhenAPortNameIsShared) {
    const std::map<std::string, std::string> ports{
        {"en0", "Ethernet"}, {"en5", "USB LAN"}, {"en6", "USB LAN"}, {"en1", "WLAN"}};
    EXPECT_EQ(NetInterface::uniqueName("en0", ports), "Ethernet");
    EXPECT_EQ(NetInterface::uniqueName("en5", ports), "USB LAN (en5)");
    EXPECT_EQ(NetInterface::uniqueName("en6", ports), "USB LAN (en6)");
    EXPECT_EQ(NetInterface::uniqueName("utun0", ports), "utun0");
    EXPECT_EQ(NetInterface::uniqueName("en0", {}), "en0");
}

}  // namespace
}  // namespace qv
