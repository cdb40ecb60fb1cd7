// The tabs of the lighting and network areas: every case's raw value, label and symbol, the two
// scopes, which tabs are offered under which conditions, the stored selection and its fallback,
// the hub items and the device a new entry starts from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorvantis/network/NetworkTabs.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

using T = NetworkTab;
using S = NetworkScope;

std::vector<std::string> labels(const std::vector<NetworkTab>& tabs) {
    std::vector<std::string> out;
    for (auto tab : tabs) out.emplace_back(NetworkTabs::headerLabel(tab));
    return out;
}

TEST(NetworkTabsTable, EveryCaseWithRawValueLabelAndIcon) {
    struct Row {
        T tab;
        const char* raw;
        const char* label;
        const char* icon;
    };
    const std::vector<Row> rows = {
        {T::overview, "Übersicht", "Übersicht", "gauge.with.dots.needle.33percent"},
        {T::lightOverview, "Überblick", "Überblick", "gauge.with.dots.needle.33percent"},
        {T::devices, "Geräte", "Geräte", "list.bullet"},
        {T::universes, "Universen", "Universen", "square.grid.3x3"},
        {T::dmx, "DMX", "DMX", "slider.vertical.3"},
        {T::timecode, "Timecode", "Timecode", "timer"},
        {T::nodes, "Nodes", "Nodes", "rectangle.connected.to.line.below"},
        {T::problems, "Probleme", "Verlauf & Auslöser", "exclamationmark.triangle"},
        {T::vlans, "VLANs", "VLANs", "rectangle.split.3x1"},
        {T::sync, "Takt & Multicast", "Takt & Multicast", "metronome"},
        {T::maNet, "MA-Net", "MA-Net", "slider.horizontal.below.rectangle"},
        {T::switches, "Switche", "Switche", "switch.2"},
        {T::traffic, "Auslastung", "Auslastung", "speedometer"},
        {T::infra, "DHCP & Zeit", "DHCP & Zeit", "clock.badge.checkmark"},
        {T::ndi, "NDI", "NDI", "video.badge.waveform"},
        {T::map, "Karte", "Karte", "point.3.filled.connected.trianglepath.dotted"},
        {T::addresses, "Adressen", "Adressen", "number"},
        {T::rdm, "RDM", "RDM", "lightbulb.led"},
        {T::ups, "USV", "USV", "minus.plus.batteryblock"},
        {T::services, "Dienste", "Dienste", "bonjour"},
        {T::versions, "Versionen", "Versionen", "tag"},
        {T::events, "Ereignisse", "Ereignisse", "list.bullet.rectangle"},
        {T::dmxTest, "DMX-Test", "DMX-Test", "lightbulb.led"},
        {T::consoleDiag, "Pult-Diagnose", "Pult-Diagnose", "stethoscope"},
        {T::hardware, "Hardware", "Hardware", "cpu"},
        {T::devicesHub, "hub.devices", "Geräte", "list.bullet"},
        {T::switchesHub, "hub.switches", "Infrastruktur", "switch.2"},
        {T::servicesHub, "hub.services", "Dienste", "server.rack"},
    };
    ASSERT_EQ(NetworkTabs::all().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(NetworkTabs::all()[i], r.tab) << r.raw;
        EXPECT_EQ(NetworkTabs::rawValue(r.tab), r.raw);
        EXPECT_EQ(NetworkTabs::headerLabel(r.tab), r.label);
        EXPECT_EQ(NetworkTabs::icon(r.tab), r.icon);
        EXPECT_EQ(NetworkTabs::fromRawValue(r.raw), r.tab);
    }
    for (const char* text : {"übersicht", "Übersicht ", "", "Infrastruktur", "hub.Devices"})
        EXPECT_EQ(NetworkTabs::fromRawValue(text), std::nullopt) << text;
}

TEST(NetworkTabsTable, ScopesTitlesKeysAndLists) {
    EXPECT_EQ(NetworkTabs::title(S::modernLighting), "Lichtsteuerung");
    EXPECT_EQ(NetworkTabs::title(S::modernNetwork), "Netzwerk");
    EXPECT_EQ(NetworkTabs::storeKey(S::modernLighting), "lighting2.tab");
    EXPECT_EQ(NetworkTabs::storeKey(S::modernNetwork), "network2.tab");
    EXPECT_EQ(NetworkTabs::tabs(S::modernLighting),
              (std::vector<T>{T::lightOverview, T::universes, T::dmx, T::nodes, T::maNet, T::rdm, T::dmxTest,
                              T::consoleDiag}));
    EXPECT_EQ(NetworkTabs::tabs(S::modernNetwork),
              (std::vector<T>{T::overview, T::problems, T::devicesHub, T::hardware, T::switchesHub, T::map,
                              T::servicesHub, T::events}));
    EXPECT_EQ(NetworkTabs::defaultTab(S::modernLighting), T::lightOverview);
    EXPECT_EQ(NetworkTabs::defaultTab(S::modernNetwork), T::overview);
}

TEST(NetworkTabsTable, VisibleTabsFollowTheirConditions) {
    struct Case {
        S scope;
        TabConditions conditions;
        std::vector<std::string> tabs;
    };
    const std::vector<Case> cases = {
        {S::modernLighting, {}, {"Überblick", "Universen", "DMX", "Nodes", "DMX-Test", "Pult-Diagnose"}},
        {S::modernNetwork, {}, {"Übersicht", "Verlauf & Auslöser", "Geräte", "Infrastruktur", "Dienste", "Ereignisse"}},
        {S::modernLighting, {.maStations = true},
         {"Überblick", "Universen", "DMX", "Nodes", "MA-Net", "DMX-Test", "Pult-Diagnose"}},
        {S::modernLighting, {.rdmDevices = true},
         {"Überblick", "Universen", "DMX", "Nodes", "RDM", "DMX-Test", "Pult-Diagnose"}},
        {S::modernLighting, {.artNodeOutputs = true},
         {"Überblick", "Universen", "DMX", "Nodes", "RDM", "DMX-Test", "Pult-Diagnose"}},
        // Conditions of the other scope change nothing.
        {S::modernLighting, {.snmpSwitch = true, .hardwareRows = true},
         {"Überblick", "Universen", "DMX", "Nodes", "DMX-Test", "Pult-Diagnose"}},
        {S::modernNetwork, {.maStations = true, .rdmDevices = true},
         {"Übersicht", "Verlauf & Auslöser", "Geräte", "Infrastruktur", "Dienste", "Ereignisse"}},
        {S::modernNetwork, {.snmpSwitch = true},
         {"Übersicht", "Verlauf & Auslöser", "Geräte", "Infrastruktur", "Karte", "Dienste", "Ereignisse"}},
        {S::modernNetwork, {.snmpSwitch = true, .hardwareRows = true},
         {"Übersicht", "Verlauf & Auslöser", "Geräte", "Hardware", "Infrastruktur", "Karte", "Dienste", "Ereignisse"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(labels(NetworkTabs::visibleTabs(cases[i].scope, cases[i].conditions)), cases[i].tabs) << i;
}

TEST(NetworkTabsTable, StoredSelectionAndShownTab) {
    struct Case {
        S scope;
        std::optional<nlohmann::json> stored;
        T expectStored;
        TabConditions conditions;
        T expectShown;
    };
    const std::vector<Case> cases = {
        {S::modernNetwork, std::nullopt, T::overview, {}, T::overview},
        {S::modernNetwork, "hub.devices", T::devicesHub, {}, T::devicesHub},
        {S::modernNetwork, "Karte", T::map, {.snmpSwitch = true}, T::map},
        {S::modernNetwork, "Karte", T::map, {}, T::overview},                 // hidden: first visible shown
        {S::modernNetwork, "Timecode", T::timecode, {}, T::overview},         // listed by no scope
        {S::modernNetwork, "Überblick", T::lightOverview, {}, T::overview},   // the other scope's tab
        {S::modernNetwork, "gibt es nicht", T::overview, {}, T::overview},    // no raw value: default
        {S::modernNetwork, 3, T::overview, {}, T::overview},                  // not a text: default
        {S::modernLighting, std::nullopt, T::lightOverview, {}, T::lightOverview},
        {S::modernLighting, "MA-Net", T::maNet, {}, T::lightOverview},
        {S::modernLighting, "MA-Net", T::maNet, {.maStations = true}, T::maNet},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto stored = NetworkTabs::storedTab(c.scope, c.stored);
        EXPECT_EQ(stored, c.expectStored) << i;
        EXPECT_EQ(NetworkTabs::shownTab(NetworkTabs::visibleTabs(c.scope, c.conditions), stored), c.expectShown) << i;
    }
}

TEST(NetworkTabsTable, HubItems) {
    EXPECT_EQ(NetworkTabs::devicesHubItems(), (std::vector<std::string>{"Liste", "Adressen"}));
    EXPECT_EQ(NetworkTabs::switchesHubItems({"Switche"}), (std::vector<std::string>{"Switche", "Auslastung", "VLANs"}));
    EXPECT_EQ(NetworkTabs::switchesHubItems({"Switche", "Pulte", "Processing Units"}),
              (std::vector<std::string>{"Switche", "Pulte", "Processing Units", "Auslastung", "VLANs"}));
    EXPECT_EQ(NetworkTabs::servicesHubItems(false),
              (std::vector<std::string>{"DHCP & Zeit", "Takt & Multicast", "Bonjour"}));
    EXPECT_EQ(NetworkTabs::servicesHubItems(true),
              (std::vector<std::string>{"DHCP & Zeit", "NDI", "Takt & Multicast", "Bonjour"}));
    struct NDICase {
        std::size_t sources, expected, servers;
        bool matters;
    };
    for (const auto& c : std::vector<NDICase>{{0, 0, 0, false}, {1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 2, true}})
        EXPECT_EQ(NetworkTabs::ndiMatters(c.sources, c.expected, c.servers), c.matters)
            << c.sources << c.expected << c.servers;
}

TEST(NetworkTabsTable, NewDeviceDefaults) {
    const auto a = NetworkTabs::newDevice();
    const auto b = NetworkTabs::newDevice();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.ip, "");
    EXPECT_EQ(a.role, NetDeviceRole::other);
    EXPECT_FALSE(a.snmp);
    EXPECT_EQ(a.community, "public");
    EXPECT_EQ(a.snmpPort, 161);
    EXPECT_EQ(a.extraOIDs, "");
    EXPECT_TRUE(a.alarmOnOffline);
    EXPECT_TRUE(a.monitored);
    EXPECT_EQ(a.notes, "");
    EXPECT_EQ(a.templateID, "");
    EXPECT_EQ(a.parentID, std::nullopt);
    EXPECT_EQ(a.vlan, std::nullopt);
    EXPECT_EQ(a.portSelection.mode, PortSelection::Mode::active);
    EXPECT_EQ(a.portSelection.keyword, "");
    EXPECT_TRUE(a.portSelection.ports.empty());
    EXPECT_EQ(a.maRole, MARole::none);
    EXPECT_EQ(a.hardware, "");
    EXPECT_EQ(a.hardwareModel, "");
    EXPECT_TRUE(a.nameFromDevice);
}

class TabConditionsTest : public test::NetworkFixture {};

TEST_F(TabConditionsTest, ReadFromTheMonitor) {
    NetworkMonitor net(key, test::freePorts());
    EXPECT_EQ(TabConditions::of(net), TabConditions{});

    // A switch without SNMP offers no map; with SNMP it does; SNMP on another role does not count.
    NetDevice sw;
    sw.role = NetDeviceRole::networkSwitch;
    sw.nameFromDevice = false;
    NetDevice node;
    node.role = NetDeviceRole::node;
    node.snmp = true;
    auto config = net.config();
    config.devices = {sw, node};
    net.setConfig(config);
    EXPECT_FALSE(TabConditions::of(net).snmpSwitch);
    sw.snmp = true;
    net.upsert(sw);
    EXPECT_TRUE(TabConditions::of(net).snmpSwitch);

    // An Art-Net node without outputs offers no RDM; one with an output universe does.
    ArtNodeState quiet, sending;
    quiet.ip = "10.0.0.7";
    sending.ip = "10.0.0.8";
    net.setSightingsForTests({}, {quiet});
    EXPECT_FALSE(TabConditions::of(net).artNodeOutputs);
    sending.outputs = {1};
    MANetStation station;
    station.ip = "10.0.0.9";
    net.setSightingsForTests({station}, {quiet, sending});
    const auto conditions = TabConditions::of(net);
    EXPECT_TRUE(conditions.artNodeOutputs);
    EXPECT_TRUE(conditions.maStations);
    EXPECT_FALSE(conditions.rdmDevices);
    EXPECT_FALSE(conditions.hardwareRows);
}

}  // namespace
}  // namespace qv
