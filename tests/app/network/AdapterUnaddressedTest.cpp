// The adapters without IPv4 address: which are listed, their state texts, the hint row, and where
// the system's network settings program is found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/UnaddressedAdapters.h"

namespace qv {
namespace {

NetInterface::Adapter adapter(const std::string& device, const std::string& name, bool link,
                              std::optional<int> vlan = std::nullopt, std::optional<bool> parentLink = std::nullopt,
                              std::optional<std::string> ipv4 = std::nullopt) {
    NetInterface::Adapter a;
    a.device = device;
    a.name = name;
    a.linkActive = link;
    a.vlanTag = vlan;
    if (vlan) a.vlanParent = "eth0";
    a.parentLinkActive = parentLink;
    a.ipv4 = std::move(ipv4);
    return a;
}

std::vector<std::string> devices(const std::vector<NetInterface::Adapter>& list) {
    std::vector<std::string> names;
    for (const auto& a : list) names.push_back(a.device);
    return names;
}

TEST(UnaddressedAdapters, ListsOnlyUnknownAdaptersWithoutAddress) {
    const std::vector<NetInterface::Adapter> all = {
        adapter("eth0", "Ethernet", true, std::nullopt, std::nullopt, "10.0.0.1"),
        adapter("eth1", "Ethernet (eth1)", false),
        adapter("eth2", "USB-Ethernet", true),
        adapter("tb0", "Thunderbolt Bridge", false),
        adapter("tb1", "Thunderbolt Ethernet", true),
        adapter("eth0.20", "Strom · VLAN 20 · Ethernet", false, 20, false),
        adapter("eth3", "Ethernet (eth3)", true),
    };
    EXPECT_EQ(devices(unaddressed::filter(all, {"eth3"})),
              (std::vector<std::string>{"eth1", "eth2", "tb1", "eth0.20"}));
    EXPECT_TRUE(unaddressed::filter({}, {}).empty());
}

TEST(UnaddressedAdapters, StateTexts) {
    struct Case {
        NetInterface::Adapter adapter;
        std::string text;
    };
    const std::vector<Case> cases = {
        {adapter("eth1", "Ethernet", false), "eth1 · kein Link"},
        {adapter("tb1", "Thunderbolt Ethernet", true), "tb1 · Kabel steckt, aber keine IP-Adresse"},
        {adapter("eth0.20", "VLAN", false, 20, true), "eth0.20 · VLAN ohne IP-Adresse – feste IP im VLAN-Netz vergeben"},
        {adapter("eth0.21", "VLAN", true, 21, std::nullopt),
         "eth0.21 · VLAN ohne IP-Adresse – feste IP im VLAN-Netz vergeben"},
        {adapter("eth0.22", "VLAN", false, 22, false), "eth0.22 · kein Kabel am Träger eth0"},
    };
    for (const auto& test : cases) EXPECT_EQ(unaddressed::stateText(test.adapter), test.text);
}

TEST(UnaddressedAdapters, HintOnlyWithLinkOrVLAN) {
    EXPECT_FALSE(unaddressed::showsHint({}));
    EXPECT_FALSE(unaddressed::showsHint({adapter("eth1", "Ethernet", false), adapter("eth2", "Ethernet", false)}));
    EXPECT_TRUE(unaddressed::showsHint({adapter("eth1", "Ethernet", false), adapter("eth2", "Ethernet", true)}));
    EXPECT_TRUE(unaddressed::showsHint({adapter("eth0.5", "VLAN", false, 5, false)}));
}

TEST(UnaddressedAdapters, SettingsProgramIsFoundAlongThePath) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qv-nmce-" + std::to_string(::getpid()));
    fs::create_directories(root / "empty");
    fs::create_directories(root / "plain");
    fs::create_directories(root / "bin");
    std::ofstream(root / "plain" / "nm-connection-editor") << "not executable";
    std::ofstream(root / "bin" / "nm-connection-editor") << "#!/bin/sh\n";
    fs::permissions(root / "bin" / "nm-connection-editor", fs::perms::owner_all);
    const std::string empty = (root / "empty").string(), plain = (root / "plain").string(), bin = (root / "bin").string();
    EXPECT_EQ(unaddressed::settingsProgram(""), std::nullopt);
    EXPECT_EQ(unaddressed::settingsProgram(empty), std::nullopt);
    EXPECT_EQ(unaddressed::settingsProgram(empty + "::" + bin), (root / "bin" / "nm-connection-editor").string());
    EXPECT_EQ(unaddressed::settingsProgram(bin + ":" + empty), (root / "bin" / "nm-connection-editor").string());
    // A file that cannot be run is passed over (root may read anything, so only the mode tells).
    fs::permissions(root / "plain" / "nm-connection-editor", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(unaddressed::settingsProgram(plain + ":" + bin), (root / "bin" / "nm-connection-editor").string());
    fs::remove_all(root);
}

}  // namespace
}  // namespace qv
