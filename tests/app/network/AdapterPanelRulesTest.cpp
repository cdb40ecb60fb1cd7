// What the adapter panel shows: box lines, counts of what an adapter reaches, the shared-subnet
// warning, VLAN badge colours and the server's network action.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/network/AdapterPanelRules.h"

namespace qv {
namespace {

NetInterface adapter(const std::string& name, const std::string& address, const std::string& mask,
                     std::optional<int> vlan = std::nullopt, bool pointToPoint = false) {
    return NetInterface(name, 1, address, mask, "", pointToPoint, "Ethernet " + name, "Ethernet", vlan);
}

ArtNodeState node(const std::string& ip) {
    ArtNodeState n;
    n.ip = ip;
    return n;
}

NetDevice device(const std::string& ip) {
    NetDevice d;
    d.ip = ip;
    return d;
}

Device meter(ConnectionKind kind, const std::string& host) {
    Device m;
    m.kind = kind;
    m.host = host;
    return m;
}

TEST(AdapterPanelRules, BoxLines) {
    auto lighting = adapter("eth0", "2.0.0.10", "255.0.0.0", 20);
    lighting.extraAddresses = {"2.0.0.11"};
    EXPECT_EQ(adapterpanel::adapterTitle(lighting), "Ethernet eth0");
    EXPECT_EQ(adapterpanel::adapterDetail(lighting), "eth0 · 2.0.0.10, 2.0.0.11 · 2.0.0.0/8");
    EXPECT_EQ(adapterpanel::vlanBadge(lighting), "VLAN 20");
    const auto vpn = adapter("tun0", "100.64.0.1", "", std::nullopt, true);
    EXPECT_EQ(adapterpanel::adapterTitle(vpn), "Ethernet tun0 · VPN");
    EXPECT_EQ(adapterpanel::adapterDetail(vpn), "tun0 · 100.64.0.1 · 100.64.0.1");
    EXPECT_EQ(adapterpanel::vlanBadge(vpn), std::nullopt);
    EXPECT_EQ(adapterpanel::title(false), "Netzwerkadapter");
    EXPECT_EQ(adapterpanel::title(true), "Netzwerkadapter des Servers");
}

TEST(AdapterPanelRules, CountsWhatLiesInTheAdaptersNetwork) {
    struct Case {
        const char* what;
        NetInterface adapter;
        std::vector<ArtNodeState> nodes;
        std::vector<NetDevice> devices;
        std::vector<Device> meters;
        std::string text;
    };
    const auto net2 = adapter("eth0", "2.0.0.10", "255.0.0.0");
    const std::vector<Case> cases = {
        {"two nodes and one meter", net2, {node("2.0.0.1"), node("2.1.2.3"), node("10.0.0.1")}, {},
         {meter(ConnectionKind::tcp, "2.0.0.50")}, "2 Nodes · 1 Messgeräte"},
        {"all three", net2, {node("2.0.0.1")}, {device("2.0.0.2"), device("2.0.0.3")},
         {meter(ConnectionKind::tcp, "2.9.9.9")}, "1 Nodes · 2 Geräte · 1 Messgeräte"},
        {"nothing in the network", net2, {node("10.0.0.1")}, {device("192.168.0.1")}, {}, ""},
        {"RTU and demo meters never count", net2, {}, {},
         {meter(ConnectionKind::rtu, "2.0.0.50"), meter(ConnectionKind::demo, "2.0.0.51")}, ""},
        {"host names and bad texts never count", net2, {node("2.0.0")}, {device("licht.local")},
         {meter(ConnectionKind::tcp, "")}, ""},
        {"adapter without IPv4 netmask has no network", adapter("eth1", "2.0.0.10", ""), {node("2.0.0.1")},
         {device("2.0.0.2")}, {}, ""},
        {"adapter with a bad address has no network", adapter("eth1", "fe80::1", "255.0.0.0"), {node("2.0.0.1")}, {},
         {}, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(adapterpanel::counts(test.adapter, test.nodes, test.devices, test.meters), test.text);
    }
}

TEST(AdapterPanelRules, SharedSubnetWarningFollowsTheTicks) {
    const std::vector<NetInterface> host = {
        adapter("eth0", "10.0.0.1", "255.255.255.0"), adapter("eth1", "10.0.0.2", "255.255.0.0"),
        adapter("eth2", "10.0.0.3", "255.255.255.0", 30), adapter("eth3", "2.0.0.1", "255.0.0.0"),
        adapter("tun0", "10.0.0.4", "255.255.255.0", std::nullopt, true)};
    struct Case {
        const char* what;
        std::set<std::string> ticked;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"one subnet under the shorter mask", {"eth0", "eth1"},
         {"Ethernet eth0 ↔ Ethernet eth1 im selben Subnetz (10.0.0.0/24)"}},
        {"unticked partner gives no warning", {"eth0"}, {}},
        {"different VLAN tags never overlap", {"eth0", "eth2"}, {}},
        {"different subnets", {"eth0", "eth3"}, {}},
        {"point-to-point left out", {"eth0", "tun0"}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(adapterpanel::overlapping(host, test.ticked), test.texts);
    }
    EXPECT_EQ(adapterpanel::overlapWarning({}), "");
    EXPECT_EQ(adapterpanel::overlapWarning({"A ↔ B im selben Subnetz (10.0.0.0/24)", "C ↔ D im selben Subnetz (2.0.0.0/8)"}),
              "Gleiches Subnetz: A ↔ B im selben Subnetz (10.0.0.0/24); C ↔ D im selben Subnetz (2.0.0.0/8). "
              "Broadcast/Multicast (Art-Net-Poll, sACN) läuft über beide, aber Unicast (Ping, SNMP, RDM, Modbus) "
              "schickt der Rechner nur über einen Adapter. Wenn es getrennte Netze sind (z. B. Licht und Switche), "
              "unterschiedliche Subnetze vergeben – etwa 2.x.x.x/8 und 10.x.x.x/8.");
}

TEST(AdapterPanelRules, VLANColour) {
    const std::vector<std::pair<std::optional<int>, std::string>> cases = {
        {std::nullopt, "#8c8c8c"}, {0, "#8c8c8c"}, {1, "#8c8c8c"}, {-5, "#8c8c8c"},
        {2, "#ff3b30"},            {3, "#34c759"}, {13, "#5856d6"}, {14, "#ff3b30"}, {4094, "#ff3b30"}, {7, "#ff9500"}};
    for (const auto& [vlan, colour] : cases) EXPECT_EQ(adapterpanel::vlanColour(vlan), colour) << vlan.value_or(-1);
}

TEST(AdapterPanelRules, ServerNetworkOnlyWhenTheServerListsIt) {
    const std::vector<std::pair<std::map<std::string, std::string>, bool>> cases = {
        {{}, false},
        {{{"actions", ""}}, false},
        {{{"actions", "net.restart,net.start"}}, false},
        {{{"actions", "net.adapters"}}, true},
        {{{"actions", "net.adapter,net.adapters.x"}}, false},
        {{{"actions", "a.b,net.adapters,net.start"}}, true},
        {{{"version", "net.adapters"}}, false},
    };
    for (const auto& [info, offered] : cases) EXPECT_EQ(adapterpanel::serverManagesNetwork(info), offered);
}

}  // namespace
}  // namespace qv
