#include "Quorvantis/infra/InfraCategory.h"

#include <string>

#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

// The station heard at the address: the first in list order, but a grandMA2 station before
// grandMA3 ones, because a console running both announces its hardware truthfully only on MA-Net2.
const MANetStation* pick(const std::string& ip, const NetworkMonitor& net) {
    const MANetStation* first = nullptr;
    for (const auto& station : net.maStations()) {
        if (station.ip != ip) continue;
        if (station.version == MANet::Version::ma2) return &station;
        if (!first) first = &station;
    }
    return first;
}

std::optional<InfraCategory> fromAnnouncedKind(const std::string& kind) {
    using C = InfraCategory::Case;
    if (kind == "Node") return C::nodes;
    if (kind == "Processing Unit") return C::pus;
    if (kind == "Pult" || kind == "onPC") return C::consoles;
    return std::nullopt;
}

std::optional<InfraCategory> fromTemplateID(const std::string& id) {
    using C = InfraCategory::Case;
    if (id == "ma2-npu" || id == "ma3-pu") return C::pus;
    if (id == "ma2-node" || id == "ma3-node") return C::nodes;
    if (id == "ma2-console" || id == "ma3-console" || id == "ma3-onpc") return C::consoles;
    return std::nullopt;
}

}  // namespace

std::string_view InfraCategory::rawValue() const {
    switch (kind_) {
    case Case::switches: return "Switche";
    case Case::consoles: return "Pulte";
    case Case::pus: return "Processing Units";
    case Case::nodes: return "Nodes";
    case Case::other: break;
    }
    return "Sonstige";
}

std::optional<InfraCategory> InfraCategory::fromRawValue(std::string_view raw) {
    for (const auto& category : all())
        if (category.rawValue() == raw) return category;
    return std::nullopt;
}

const std::vector<InfraCategory>& InfraCategory::all() {
    static const std::vector<InfraCategory> cases{Case::switches, Case::consoles, Case::pus, Case::nodes, Case::other};
    return cases;
}

std::optional<InfraCategory> InfraCategory::of(const NetDevice& device, const NetworkMonitor& net) {
    if (device.role == NetDeviceRole::ups) return std::nullopt;
    const MANetStation* station = pick(device.ip, net);
    if (!station) {
        const auto& primary = net.primaryIP();
        if (auto found = primary.find(device.ip); found != primary.end()) station = pick(found->second, net);
    }
    if (station)
        if (auto category = fromAnnouncedKind(station->info.kind())) return category;
    if (auto category = fromTemplateID(device.templateID)) return category;
    if (const auto* known = DeviceTemplate::find(device.templateID); known && known->group == "Netzwerk")
        return Case::switches;
    switch (device.role) {
    case NetDeviceRole::node: return Case::nodes;
    case NetDeviceRole::console: return Case::consoles;
    case NetDeviceRole::networkSwitch: return Case::switches;
    default: break;
    }
    for (const auto& node : net.artNodes())
        if (node.ip == device.ip) return Case::nodes;
    return Case::other;
}

}  // namespace qv
