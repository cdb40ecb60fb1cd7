#pragma once
// The tabs of the lighting and network areas of the main window: every tab with its stored raw
// value, header label and symbol; the two scopes with their titles, stored keys and tab lists;
// which tabs are offered right now and which one is shown; the items of the hub tabs; and the
// device a new entry starts from. Plain rules: the page frame only shows what they say.
//
//   auto visible = NetworkTabs::visibleTabs(NetworkScope::modernNetwork, TabConditions::of(net));
//   auto stored = NetworkTabs::storedTab(NetworkScope::modernNetwork, defaults.get("network2.tab"));
//   auto shown = NetworkTabs::shownTab(visible, stored);   // the stored value is never rewritten
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class NetworkMonitor;
struct NetDevice;

// All tabs, in this order; the raw value is the stored form and the tab's identity.
enum class NetworkTab {
    overview, lightOverview, devices, universes, dmx, timecode, nodes, problems, vlans, sync, maNet, switches,
    traffic, infra, ndi, map, addresses, rdm, ups, services, versions, events, dmxTest, consoleDiag, hardware,
    devicesHub, switchesHub, servicesHub
};

enum class NetworkScope { modernLighting, modernNetwork };

// What the conditional tabs depend on, read from the monitor at each refresh.
struct TabConditions {
    bool maStations = false;      // a console station heard on MA-Net ("MA-Net")
    bool snmpSwitch = false;      // a configured switch with SNMP on ("Karte")
    bool rdmDevices = false;      // the RDM scanner holds a device ("RDM")
    bool artNodeOutputs = false;  // an Art-Net node reports an output universe ("RDM")
    bool hardwareRows = false;    // the console-hardware inventory has a row ("Hardware")

    // The RDM scanner and the console-hardware inventory are not part of the program yet: until
    // they are, they count as empty here.
    static TabConditions of(const NetworkMonitor& net);
    bool operator==(const TabConditions&) const = default;
};

struct NetworkTabs {
    static const std::vector<NetworkTab>& all();
    static std::string_view rawValue(NetworkTab tab);
    // Exact, case-sensitive match of a raw value; none for any other text.
    static std::optional<NetworkTab> fromRawValue(std::string_view raw);
    // The text on the tab's button (the raw value unless the tab has its own label).
    static std::string_view headerLabel(NetworkTab tab);
    static std::string_view icon(NetworkTab tab);

    static std::string_view title(NetworkScope scope);    // "Lichtsteuerung", "Netzwerk"
    static std::string_view storeKey(NetworkScope scope); // "lighting2.tab", "network2.tab"
    static const std::vector<NetworkTab>& tabs(NetworkScope scope);
    static NetworkTab defaultTab(NetworkScope scope);     // the first of the scope's list

    // The scope's list without the conditional tabs whose condition does not hold; never empty.
    static std::vector<NetworkTab> visibleTabs(NetworkScope scope, const TabConditions& conditions);
    // The stored selection: the case its stored text names, the scope's default when nothing is
    // stored or the value is no raw value. A case the scope does not list stays as it is (it is
    // then simply never visible).
    static NetworkTab storedTab(NetworkScope scope, const std::optional<nlohmann::json>& stored);
    // The stored tab when it is visible, else the first visible tab.
    static NetworkTab shownTab(const std::vector<NetworkTab>& visible, NetworkTab stored);

    // The hubs' strips: their keys and item titles in order.
    static constexpr const char* devicesHubKey = "hub.devices";
    static constexpr const char* switchesHubKey = "hub.switches";
    static constexpr const char* servicesHubKey = "hub.services";
    static std::vector<std::string> devicesHubItems();  // "Liste", "Adressen"
    // The present categories' titles, then "Auslastung" and "VLANs".
    static std::vector<std::string> switchesHubItems(const std::vector<std::string>& categoryTitles);
    // "DHCP & Zeit", "NDI" (only when it matters), "Takt & Multicast", "Bonjour".
    static std::vector<std::string> servicesHubItems(bool ndiMatters);
    // NDI matters when a source is heard, or the health settings expect a source or name a
    // discovery server (the counts of those lists).
    static bool ndiMatters(std::size_t ndiSources, std::size_t expectedSources, std::size_t discoveryServers);

    // The device a new entry starts from: a fresh id and every field at its default (role other,
    // community "public", port 161, alarm when offline, monitored, name from the device).
    static NetDevice newDevice();
};

}  // namespace qv
