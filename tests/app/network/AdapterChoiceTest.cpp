// The adapter panel's working copy: loading from the configuration, the edits and what applying
// writes back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/AdapterChoice.h"
#include "Quorvantis/network/NetConfig.h"

namespace qv {
namespace {

NetInterface wired(const std::string& name, const std::string& address, const std::string& port = "Ethernet",
                   bool pointToPoint = false) {
    return NetInterface(name, 1, address, "255.255.255.0", "", pointToPoint, "Ethernet " + name, port);
}

const std::vector<NetInterface> host = {wired("eth0", "2.0.0.1"), wired("eth1", "10.0.0.1"),
                                        wired("wlan0", "192.168.1.5", "WLAN"), wired("tun0", "100.64.0.1", "", true)};

TEST(AdapterChoice, LoadingTakesTheAdaptersInUseAndDropsUnknownRoleTitles) {
    NetConfig config;
    config.interfaceRoles = {{"eth0", "Licht (Art-Net, sACN, MA-Net, RDM)"}, {"eth1", "Quatsch"}};
    config.interfaceLabels = {{"eth0", "FOH"}};
    config.protocolAdapters = {{"sACN", {"eth0"}}};
    config.igmpQuerierExpected = {"eth1"};
    const auto choice = AdapterChoice::load(config, {host[0], host[1]});
    EXPECT_EQ(choice.selected, (std::set<std::string>{"eth0", "eth1"}));
    EXPECT_EQ(choice.roleOf("eth0"), AdapterRole::lighting);
    EXPECT_EQ(choice.roleOf("eth1"), AdapterRole::all);
    EXPECT_EQ(choice.roles.count("eth1"), 0u);
    EXPECT_EQ(choice.labels.at("eth0"), "FOH");
    EXPECT_EQ(choice.protos.at("sACN"), (std::set<std::string>{"eth0"}));
    EXPECT_EQ(choice.igmpExpected, (std::set<std::string>{"eth1"}));
}

TEST(AdapterChoice, ApplyingWritesTheFiveAdapterFields) {
    struct Case {
        const char* what;
        std::function<void(AdapterChoice&)> edit;
        std::vector<std::string> interfaces;
        std::map<std::string, std::string> roles;
        std::map<std::string, std::string> labels;
        std::map<std::string, std::vector<std::string>> protocols;
        std::vector<std::string> igmp;
    };
    const std::vector<Case> cases = {
        {"automatic choice written explicitly", [](AdapterChoice&) {}, {"eth0", "eth1"}, {}, {}, {}, {}},
        {"role all never stored",
         [](AdapterChoice& c) {
             c.setRole("eth0", AdapterRole::all);
             c.setRole("eth1", AdapterRole::power);
         },
         {"eth0", "eth1"}, {{"eth1", "Strom (Messgeräte, USV)"}}, {}, {}, {}},
        {"unticking drops role and IGMP mark, keeps label",
         [](AdapterChoice& c) {
             c.setRole("eth1", AdapterRole::audio);
             c.setIGMPExpected("eth1", true);
             c.setLabel("eth1", "Ton");
             c.setTicked("eth1", false);
         },
         {"eth0"}, {}, {{"eth1", "Ton"}}, {}, {}},
        {"blank labels dropped, others stored as typed",
         [](AdapterChoice& c) {
             c.setLabel("eth0", " \t ");
             c.setLabel("eth1", " FOH ");
         },
         {"eth0", "eth1"}, {}, {{"eth1", " FOH "}}, {}, {}},
        {"sACN off on one of two lighting adapters",
         [](AdapterChoice& c) { c.setReadsProtocol("eth1", LightProtocol::sacn, false, host); },
         {"eth0", "eth1"}, {}, {}, {{"sACN", {"eth0"}}}, {}},
        {"Art-Net off on the only lighting adapter leaves no entry",
         [](AdapterChoice& c) {
             c.setRole("eth1", AdapterRole::management);
             c.setReadsProtocol("eth0", LightProtocol::artnet, false, host);
         },
         {"eth0", "eth1"}, {{"eth1", "Switche / Management"}}, {}, {}, {}},
        {"a lighting adapter turned management is taken out of the protocol entries",
         [](AdapterChoice& c) {
             c.setTicked("wlan0", true);
             c.setReadsProtocol("wlan0", LightProtocol::manet, false, host);
             c.setRole("eth1", AdapterRole::management);
         },
         {"eth0", "eth1", "wlan0"}, {{"eth1", "Switche / Management"}}, {}, {{"MA-Net", {"eth0"}}}, {}},
        {"IGMP marks of ticked adapters, sorted",
         [](AdapterChoice& c) {
             c.setIGMPExpected("eth1", true);
             c.setIGMPExpected("eth0", true);
             c.setIGMPExpected("wlan0", true);
         },
         {"eth0", "eth1"}, {}, {}, {}, {"eth0", "eth1"}},
        {"all wired adapters replaces the ticks",
         [](AdapterChoice& c) {
             c.setTicked("tun0", true);
             c.setTicked("eth0", false);
             c.tickAllWired(host);
         },
         {"eth0", "eth1"}, {}, {}, {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto choice = AdapterChoice::load(NetConfig{}, {host[0], host[1]});
        test.edit(choice);
        NetConfig base;
        base.pingInterval = 5;
        const auto written = choice.applied(base, host);
        EXPECT_EQ(written.interfaces, test.interfaces);
        EXPECT_EQ(written.interfaceRoles, test.roles);
        EXPECT_EQ(written.interfaceLabels, test.labels);
        EXPECT_EQ(written.protocolAdapters, test.protocols);
        EXPECT_EQ(written.igmpQuerierExpected, test.igmp);
        EXPECT_EQ(written.pingInterval, 5);  // other fields untouched
    }
}

TEST(AdapterChoice, AnAdapterThatIsGoneIsNotTickedAndApplyingDropsItsEntries) {
    NetConfig config;
    config.interfaces = {"eth0", "eth9"};
    config.interfaceRoles = {{"eth9", "Licht (Art-Net, sACN, MA-Net, RDM)"}};
    config.protocolAdapters = {{"Art-Net", {"eth0", "eth9"}}};
    config.igmpQuerierExpected = {"eth9"};
    const auto choice = AdapterChoice::load(config, {host[0]});
    EXPECT_EQ(choice.selected, (std::set<std::string>{"eth0"}));
    const auto written = choice.applied(config, host);
    EXPECT_EQ(written.interfaces, (std::vector<std::string>{"eth0"}));
    EXPECT_TRUE(written.interfaceRoles.empty());
    EXPECT_TRUE(written.protocolAdapters.empty());
    EXPECT_TRUE(written.igmpQuerierExpected.empty());
}

TEST(AdapterChoice, ProtocolTicksFollowTheEntryOrEveryLightingAdapter) {
    auto choice = AdapterChoice::load(NetConfig{}, {host[0], host[1]});
    EXPECT_EQ(choice.lightingAdapters(host), (std::vector<std::string>{"eth0", "eth1"}));
    EXPECT_TRUE(choice.readsProtocol("eth1", LightProtocol::sacn));
    choice.setReadsProtocol("eth1", LightProtocol::sacn, false, host);
    EXPECT_FALSE(choice.readsProtocol("eth1", LightProtocol::sacn));
    EXPECT_TRUE(choice.readsProtocol("eth0", LightProtocol::sacn));
    EXPECT_TRUE(choice.readsProtocol("eth1", LightProtocol::artnet));
    choice.setRole("eth0", AdapterRole::power);
    EXPECT_FALSE(choice.hasLightingRole("eth0"));
    EXPECT_EQ(choice.lightingAdapters(host), (std::vector<std::string>{"eth1"}));
    // Reopening after Art-Net went off on the only lighting adapter shows it on again.
    choice.setReadsProtocol("eth1", LightProtocol::artnet, false, host);
    const auto reopened = AdapterChoice::load(choice.applied(NetConfig{}, host), {host[0], host[1]});
    EXPECT_TRUE(reopened.readsProtocol("eth1", LightProtocol::artnet));
}

}  // namespace
}  // namespace qv
