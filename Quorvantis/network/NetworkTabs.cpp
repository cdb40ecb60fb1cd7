#include "Quorvantis/network/NetworkTabs.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

struct TabRow {
    NetworkTab tab;
    std::string_view raw;
    std::string_view label;  // empty: the raw value
    std::string_view icon;
};

constexpr TabRow tabRows[] = {
    {NetworkTab::overview, "Übersicht", "", "gauge.with.dots.needle.33percent"},
    {NetworkTab::lightOverview, "Überblick", "", "gauge.with.dots.needle.33percent"},
    {NetworkTab::devices, "Geräte", "", "list.bullet"},
    {NetworkTab::universes, "Universen", "", "square.grid.3x3"},
    {NetworkTab::dmx, "DMX", "", "slider.vertical.3"},
    {NetworkTab::timecode, "Timecode", "", "timer"},
    {NetworkTab::nodes, "Nodes", "", "rectangle.connected.to.line.below"},
    {NetworkTab::problems, "Probleme", "Verlauf & Auslöser", "exclamationmark.triangle"},
    {NetworkTab::vlans, "VLANs", "", "rectangle.split.3x1"},
    {NetworkTab::sync, "Takt & Multicast", "", "metronome"},
    {NetworkTab::maNet, "MA-Net", "", "slider.horizontal.below.rectangle"},
    {NetworkTab::switches, "Switche", "", "switch.2"},
    {NetworkTab::traffic, "Auslastung", "", "speedometer"},
    {NetworkTab::infra, "DHCP & Zeit", "", "clock.badge.checkmark"},
    {NetworkTab::ndi, "NDI", "", "video.badge.waveform"},
    {NetworkTab::map, "Karte", "", "point.3.filled.connected.trianglepath.dotted"},
    {NetworkTab::addresses, "Adressen", "", "number"},
    {NetworkTab::rdm, "RDM", "", "lightbulb.led"},
    {NetworkTab::ups, "USV", "", "minus.plus.batteryblock"},
    {NetworkTab::services, "Dienste", "", "bonjour"},
    {NetworkTab::versions, "Versionen", "", "tag"},
    {NetworkTab::events, "Ereignisse", "", "list.bullet.rectangle"},
    {NetworkTab::dmxTest, "DMX-Test", "", "lightbulb.led"},
    {NetworkTab::consoleDiag, "Pult-Diagnose", "", "stethoscope"},
    {NetworkTab::hardware, "Hardware", "", "cpu"},
    {NetworkTab::devicesHub, "hub.devices", "Geräte", "list.bullet"},
    {NetworkTab::switchesHub, "hub.switches", "Infrastruktur", "switch.2"},
    {NetworkTab::servicesHub, "hub.services", "Dienste", "server.rack"},
};

const TabRow& row(NetworkTab tab) { return tabRows[static_cast<std::size_t>(tab)]; }

bool conditionHolds(NetworkTab tab, const TabConditions& c) {
    switch (tab) {
    case NetworkTab::maNet: return c.maStations;
    case NetworkTab::map: return c.snmpSwitch;
    case NetworkTab::rdm: return c.rdmDevices || c.artNodeOutputs;
    case NetworkTab::hardware: return c.hardwareRows;
    default: return true;
    }
}

}  // namespace

TabConditions TabConditions::of(const NetworkMonitor& net) {
    TabConditions out;
    out.maStations = !net.maStations().empty();
    const auto& devices = net.config().devices;
    out.snmpSwitch = std::any_of(devices.begin(), devices.end(), [](const NetDevice& d) {
        return d.role == NetDeviceRole::networkSwitch && d.snmp;
    });
    const auto& nodes = net.artNodes();
    out.artNodeOutputs = std::any_of(nodes.begin(), nodes.end(), [](const auto& node) { return !node.outputs.empty(); });
    return out;
}

const std::vector<NetworkTab>& NetworkTabs::all() {
    static const std::vector<NetworkTab> cases = [] {
        std::vector<NetworkTab> out;
        for (const auto& r : tabRows) out.push_back(r.tab);
        return out;
    }();
    return cases;
}

std::string_view NetworkTabs::rawValue(NetworkTab tab) { return row(tab).raw; }

std::optional<NetworkTab> NetworkTabs::fromRawValue(std::string_view raw) {
    for (const auto& r : tabRows)
        if (r.raw == raw) return r.tab;
    return std::nullopt;
}

std::string_view NetworkTabs::headerLabel(NetworkTab tab) {
    return row(tab).label.empty() ? row(tab).raw : row(tab).label;
}

std::string_view NetworkTabs::icon(NetworkTab tab) { return row(tab).icon; }

std::string_view NetworkTabs::title(NetworkScope scope) {
    return scope == NetworkScope::modernLighting ? "Lichtsteuerung" : "Netzwerk";
}

std::string_view NetworkTabs::storeKey(NetworkScope scope) {
    return scope == NetworkScope::modernLighting ? "lighting2.tab" : "network2.tab";
}

const std::vector<NetworkTab>& NetworkTabs::tabs(NetworkScope scope) {
    using T = NetworkTab;
    static const std::vector<NetworkTab> lighting{T::lightOverview, T::universes, T::dmx,     T::nodes,
                                                  T::maNet,         T::rdm,       T::dmxTest, T::consoleDiag};
    static const std::vector<NetworkTab> network{T::overview,    T::problems, T::devicesHub,  T::hardware,
                                                 T::switchesHub, T::map,      T::servicesHub, T::events};
    return scope == NetworkScope::modernLighting ? lighting : network;
}

NetworkTab NetworkTabs::defaultTab(NetworkScope scope) { return tabs(scope).front(); }

std::vector<NetworkTab> NetworkTabs::visibleTabs(NetworkScope scope, const TabConditions& conditions) {
    std::vector<NetworkTab> out;
    for (auto tab : tabs(scope))
        if (conditionHolds(tab, conditions)) out.push_back(tab);
    return out;
}

NetworkTab NetworkTabs::storedTab(NetworkScope scope, const std::optional<nlohmann::json>& stored) {
    if (stored && stored->is_string())
        if (auto tab = fromRawValue(stored->get_ref<const std::string&>())) return *tab;
    return defaultTab(scope);
}

NetworkTab NetworkTabs::shownTab(const std::vector<NetworkTab>& visible, NetworkTab stored) {
    if (std::find(visible.begin(), visible.end(), stored) != visible.end() || visible.empty()) return stored;
    return visible.front();
}

std::vector<std::string> NetworkTabs::devicesHubItems() { return {"Liste", "Adressen"}; }

std::vector<std::string> NetworkTabs::switchesHubItems(const std::vector<std::string>& categoryTitles) {
    auto out = categoryTitles;
    out.push_back("Auslastung");
    out.push_back("VLANs");
    return out;
}

std::vector<std::string> NetworkTabs::servicesHubItems(bool ndiMatters) {
    std::vector<std::string> out{"DHCP & Zeit"};
    if (ndiMatters) out.push_back("NDI");
    out.push_back("Takt & Multicast");
    out.push_back("Bonjour");
    return out;
}

bool NetworkTabs::ndiMatters(std::size_t ndiSources, std::size_t expectedSources, std::size_t discoveryServers) {
    return ndiSources > 0 || expectedSources > 0 || discoveryServers > 0;
}

NetDevice NetworkTabs::newDevice() {
    NetDevice device;  // a fresh random id
    device.name.clear();
    device.ip.clear();
    device.role = NetDeviceRole::other;
    device.snmp = false;
    device.community = "public";
    device.snmpPort = 161;
    device.extraOIDs.clear();
    device.alarmOnOffline = true;
    device.monitored = true;
    device.notes.clear();
    device.templateID.clear();
    device.parentID.reset();
    device.vlan.reset();
    device.portSelection = PortSelection{};
    device.maRole = MARole::none;
    device.hardware.clear();
    device.hardwareModel.clear();
    device.nameFromDevice = true;
    return device;
}

}  // namespace qv
