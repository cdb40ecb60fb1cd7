// Address groups (the addresses of one physical unit, tied by hardware address or MA-Net name),
// MA nodes heard twice (as MA-Net station and as Art-Net node), the naming of configured devices
// from MA-Net announcements and the count of distinct DMX nodes.
#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "core/foundation/NumericTextOrder.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

bool isMANodeStation(const MANetStation& station) {
    if (station.info.kind() == "Node") return true;
    std::string name = station.info.name;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"xport", "8port", "4port", "2port", "port node", "dmx node"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// The template a station's announcement stands for, and whether it makes the device a node.
std::pair<std::string, bool> stationTemplate(const MANetStation& station) {
    const std::string kind = station.info.kind();
    if (station.version == MANet::Version::ma3) {
        if (kind == "Node") return {"ma3-node", true};
        if (kind == "onPC") return {"ma3-onpc", false};
        if (kind == "Processing Unit") return {"ma3-pu", false};
        return {"ma3-console", false};
    }
    if (kind == "Node") return {"ma2-node", true};
    if (kind == "Processing Unit") return {"ma2-npu", false};
    return {"ma2-console", false};
}

}  // namespace

std::optional<std::string> NetworkMonitor::normalizedMAC(const std::string& text) {
    // One form for every source (ArtPollReply, MA-Net, SNMP, typed by hand), so that equal hardware
    // addresses always compare equal: six bytes of one or two hex digits, written as two upper-case
    // digits each, separated by ":" ("0:1b:2c:3:4:5" and "00-1B-2C-03-04-05" both give
    // "00:1B:2C:03:04:05").
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find_first_of(":-", start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 6) return std::nullopt;
    std::string result;
    for (const auto& piece : pieces) {
        if (piece.size() > 2 || !std::all_of(piece.begin(), piece.end(),
                                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        if (!result.empty()) result += ':';
        if (piece.size() == 1) result += '0';
        for (char c : piece) result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (result.find_first_not_of("0:") == std::string::npos || result == "FF:FF:FF:FF:FF:FF") return std::nullopt;
    return result;
}

void NetworkMonitor::updateAddressGroups() {
    std::set<std::string> candidates;
    for (const auto& device : config_.devices) candidates.insert(device.ip);
    for (const auto& station : maStations_) candidates.insert(station.ip);
    for (const auto& node : artNodes_) candidates.insert(node.ip);

    std::map<std::string, std::set<std::string>> groups;
    for (const auto& ip : candidates) {
        std::optional<std::string> mac;
        const auto station = std::find_if(maStations_.begin(), maStations_.end(), [&](const auto& s) { return s.ip == ip; });
        if (station != maStations_.end()) mac = normalizedMAC(station->info.mac);
        if (!mac) {
            const auto node = std::find_if(artNodes_.begin(), artNodes_.end(), [&](const auto& n) { return n.ip == ip; });
            if (node != artNodes_.end()) mac = normalizedMAC(node->mac);
        }
        if (mac) groups["mac:" + *mac].insert(ip);
    }
    for (const auto& station : maStations_) {
        const auto& name = station.info.name;
        if (name.size() <= 2) continue;
        for (const auto& node : artNodes_) {
            if (node.ip == station.ip || (node.shortName != name && node.longName != name)) continue;
            auto& group = groups["name:" + name];
            group.insert(node.ip);
            group.insert(station.ip);
        }
    }

    std::map<std::string, std::vector<std::string>> aliases;
    std::map<std::string, std::string> primaries;
    auto isStation = [this](const std::string& ip) {
        return std::any_of(maStations_.begin(), maStations_.end(), [&](const auto& s) { return s.ip == ip; });
    };
    auto isConfiguredOnly = [this](const std::string& ip) {
        return std::any_of(config_.devices.begin(), config_.devices.end(), [&](const auto& d) { return d.ip == ip; }) &&
               std::none_of(artNodes_.begin(), artNodes_.end(), [&](const auto& n) { return n.ip == ip; });
    };
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        std::vector<std::string> sorted(members.begin(), members.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return numericTextLess(a, b); });
        auto primary = std::find_if(sorted.begin(), sorted.end(), isStation);
        if (primary == sorted.end()) primary = std::find_if(sorted.begin(), sorted.end(), isConfiguredOnly);
        if (primary == sorted.end()) primary = sorted.begin();
        const std::string lead = *primary;
        for (const auto& ip : sorted) {
            if (ip == lead || primaries.count(ip)) continue;
            aliases[lead].push_back(ip);
            primaries[ip] = lead;
        }
    }
    aliasIPs_ = std::move(aliases);
    primaryIP_ = std::move(primaries);
    findMANodeArtNetDuplicates();
}

bool NetworkMonitor::isMANodeArtNetAlias(const std::string& ip) const {
    const auto primary = primaryIP_.find(ip);
    if (primary == primaryIP_.end()) return false;
    const bool nodeStation = std::any_of(maStations_.begin(), maStations_.end(), [&](const MANetStation& s) {
        return s.ip == primary->second && isMANodeStation(s);
    });
    if (!nodeStation) return false;
    const auto node = std::find_if(artNodes_.begin(), artNodes_.end(), [&](const auto& n) { return n.ip == ip; });
    if (node == artNodes_.end()) return true;
    for (const int output : node->outputs) {
        const auto universe = universeIndex_.find({NetProtocol::artnet, output});
        if (universe != universeIndex_.end() && !universe->second.activeSources().empty()) return false;
    }
    return true;
}

void NetworkMonitor::findMANodeArtNetDuplicates() {
    std::set<std::string> configured;
    for (const auto& device : config_.devices) configured.insert(device.ip);
    std::vector<std::string> found;
    std::string names;
    for (const auto& device : config_.devices) {
        if (!device.templateID.empty()) continue;
        if (device.role != NetDeviceRole::node && device.role != NetDeviceRole::other) continue;
        if (!isMANodeArtNetAlias(device.ip) || !configured.count(primaryIP_.at(device.ip))) continue;
        found.push_back(device.id);
        names += (names.empty() ? "" : ", ") + device.name + " " + device.ip;
    }
    if (found == maNodeDuplicates_) return;
    maNodeDuplicates_ = std::move(found);
    announceChange();
    if (maNodeDuplicates_.empty()) return;
    log(NetEvent::Level::info,
        std::to_string(maNodeDuplicates_.size()) +
            " doppelte Einträge gefunden (Art-Net-Adressen von MA-Nodes im MA-Net-Modus: " + names +
            ") – zum Zusammenführen in der Geräteliste entfernen",
        "Netzwerk");
}

void NetworkMonitor::nameMADevices() {
    for (const auto& station : maStations_) {
        if (station.info.name.empty()) continue;
        const auto position = std::find_if(config_.devices.begin(), config_.devices.end(),
                                           [&](const NetDevice& d) { return d.ip == station.ip; });
        if (position == config_.devices.end()) continue;
        NetDevice device = *position;
        bool renamed = false;
        if (const auto clean = DeviceNames::clean(station.info.stationName.value_or(""))) {
            const bool generated =
                device.notes.starts_with("Auto-Discovery") && looksGenerated(device.name) && device.name != *clean;
            if (device.name == device.ip || device.name.empty() || generated) {
                renamed = device.name != *clean;
                device.name = *clean;
            }
        }
        if (station.version == MANet::Version::ma2 && (station.info.deviceType == 2 || station.info.deviceType == 6) &&
            device.templateID == "ma2-console")
            device.templateID.clear();
        if (!device.templateID.empty() && !renamed) continue;
        if (device.templateID.empty()) {
            const auto [templateID, isNode] = stationTemplate(station);
            device.templateID = templateID;
            if (isNode) device.role = NetDeviceRole::node;
            if (const auto* kind = DeviceTemplate::find(device.templateID); kind && kind->snmp) device.snmp = true;
        }
        if (device == *position) continue;
        *position = device;
        announceChange();
        save();
        const std::string kind = station.info.kind();
        log(NetEvent::Level::info,
            station.ip + " als „" + device.name + "“ erkannt (" +
                (station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2") + (kind.empty() ? "" : ", " + kind) +
                ")",
            "Netzwerk");
    }
}

void NetworkMonitor::setSightingsForTests(std::vector<MANetStation> stations, std::vector<ArtNodeState> nodes) {
    maStations_ = std::move(stations);
    artNodes_ = std::move(nodes);
    updateAddressGroups();
    nameMADevices();
}

int NetworkMonitor::nodeCount() const {
    std::set<std::string> units;
    auto unitOf = [this](const std::string& ip) {
        const auto primary = primaryIP_.find(ip);
        return primary == primaryIP_.end() ? ip : primary->second;
    };
    for (const auto& node : artNodes_) units.insert(unitOf(node.ip));
    for (const auto& station : maStations_)
        if (isMANodeStation(station)) units.insert(unitOf(station.ip));
    return static_cast<int>(units.size());
}

}  // namespace qv
