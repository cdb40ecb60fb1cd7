// grandMA3 versions and their sources, the version text of a station, the parameter estimate of
// the grandMA2 session and the table of every version the monitor has learnt.
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

std::string lowerVersionText(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string joinedVersions(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

const SwitchStatus* readingOf(const std::map<std::string, DeviceState>& states, const NetDevice& device) {
    const auto state = states.find(device.id);
    return state != states.end() && state->second.snmp ? &*state->second.snmp : nullptr;
}

}  // namespace

std::optional<std::string> NetworkMonitor::ma3Version(const std::string& ip) const {
    const auto station = std::find_if(maStations_.begin(), maStations_.end(), [&](const MANetStation& s) {
        return s.ip == ip && s.version == MANet::Version::ma3;
    });
    if (station == maStations_.end() || station->info.softwareVersion.empty()) return std::nullopt;
    return MANet::publicVersion(station->info.softwareVersion);
}

std::optional<std::string> NetworkMonitor::systemBuild(const std::optional<std::string>& description) {
    if (!description || !description->starts_with("Linux ") || description->find('#') == std::string::npos)
        return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= description->size()) {
        const auto end = std::min(description->find(' ', start), description->size());
        if (end > start) pieces.push_back(description->substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 4) return std::nullopt;
    return joinedVersions(std::vector<std::string>(pieces.begin() + 2, pieces.end()), " ");
}

std::optional<NetworkMonitor::MA3Version> NetworkMonitor::ma3VersionInfo(const std::string& ip) const {
    if (auto own = ma3Version(ip)) return MA3Version{*own, {MA3VersionSource::Kind::manet3, {}, {}}};
    const auto device = std::find_if(config_.devices.begin(), config_.devices.end(),
                                     [&](const NetDevice& d) { return d.ip == ip; });
    if (device == config_.devices.end()) return std::nullopt;
    const SwitchStatus* reading = readingOf(states_, *device);
    if (reading && reading->host) {
        const auto installed = reading->host->ma3Installed();
        if (!installed.empty()) return MA3Version{installed.back(), {MA3VersionSource::Kind::installed, installed, {}}};
    }
    const auto build = systemBuild(reading ? std::optional(reading->description) : std::nullopt);
    if (!build) return std::nullopt;
    for (const auto& other : config_.devices) {
        if (other.ip == ip) continue;
        const SwitchStatus* theirs = readingOf(states_, other);
        if (!theirs || systemBuild(theirs->description) != build) continue;
        if (auto version = ma3Version(other.ip))
            return MA3Version{*version, {MA3VersionSource::Kind::build, {}, other.name}};
    }
    return std::nullopt;
}

std::string NetworkMonitor::maVersionText(const MANetStation& station) const {
    const std::string base =
        station.info.softwareVersion.empty() ? "" : MANet::publicVersion(station.info.softwareVersion);
    if (station.version == MANet::Version::ma3) return base;
    const auto ma3 = ma3VersionInfo(station.ip);
    if (!ma3) return base;
    const std::string text =
        std::string(ma3->source.kind == MA3VersionSource::Kind::build ? "≈ " : "") + "MA3 " + ma3->version;
    if (text == "MA3 " + base) return base;
    return base.empty() ? text : base + " · " + text;
}

std::string NetworkMonitor::ma3SourceText(const MA3VersionSource& source) {
    switch (source.kind) {
        case MA3VersionSource::Kind::manet3:
            return "grandMA3-Systemsoftware laut MA-Net3-Meldung des Geräts";
        case MA3VersionSource::Kind::installed:
            return "laut SNMP neueste installierte grandMA3-Version (Datenordner der MA-Software)" +
                   (source.installed.size() >= 2 ? "; installiert: " + joinedVersions(source.installed, ", ") : "");
        case MA3VersionSource::Kind::build:
            break;
    }
    return "abgeleitet: gleiches System-Build (Kernel und Build-Zeit laut SNMP) wie " + source.buildDevice +
           " – dieses Gerät meldet die Version weder per MA-Net3 noch per SNMP";
}

std::optional<NetworkMonitor::MAParameterEstimate> NetworkMonitor::maAvailableParameters() const {
    std::optional<MAParameterEstimate> best;
    int units = 0;
    for (const auto& station : maStations_) {
        if (station.version != MANet::Version::ma2) continue;
        const std::string kind = station.info.kind();
        if (kind == "Processing Unit") ++units;
        if (kind != "Pult" && kind != "onPC") continue;
        MAParameterEstimate console{0, 0, "onPC", 0};
        if (kind != "onPC") {
            std::string model = station.info.name;
            const auto device = std::find_if(config_.devices.begin(), config_.devices.end(),
                                             [&](const NetDevice& d) { return d.ip == station.ip; });
            if (device != config_.devices.end())
                if (const SwitchStatus* reading = readingOf(states_, *device)) model = reading->maModel;
            const std::string lower = lowerVersionText(model);
            static constexpr const char* smallModels[] = {"light", "ultra", "compact", "replay"};
            const bool small = std::any_of(std::begin(smallModels), std::end(smallModels),
                                           [&](const char* word) { return lower.find(word) != std::string::npos; });
            console = small ? MAParameterEstimate{0, 4096, "Pult light/compact 4.096", 0}
                            : MAParameterEstimate{0, 8192, "full-size 8.192", 0};
        }
        if (!best || console.base > best->base) best = console;
    }
    if (!best) return std::nullopt;
    best->units = std::min(units, 15);
    best->total = std::min(best->base + best->units * 4096, 65536);
    return best;
}

std::vector<NetworkMonitor::VersionInfo> NetworkMonitor::versions() const {
    std::vector<VersionInfo> rows;
    for (const auto& node : artNodes_)
        rows.push_back({node.shortName, node.ip, "Art-Net",
                        "Firmware " + std::to_string(node.firmware >> 8) + "." + std::to_string(node.firmware & 0xFF)});
    for (const auto& device : config_.devices) {
        const auto state = states_.find(device.id);
        if (state == states_.end()) continue;
        if (const auto& reading = state->second.snmp) {
            std::string version = reading->software;
            if (!reading->description.empty())
                version = version.empty() ? reading->description : version + " · " + reading->description;
            rows.push_back({device.name, device.ip, "SNMP", version});
        }
        if (const auto& ups = state->second.ups)
            rows.push_back({device.name, device.ip, "SNMP (USV)", ups->manufacturer + " " + ups->model});
    }
    if (bonjour_) {
        for (const auto& service : bonjour_->services()) {
            std::vector<std::string> parts;
            for (const auto& [key, value] : service.txt) {
                const std::string lower = lowerVersionText(key);
                const bool versionKey = lower.find("vers") != std::string::npos || lower.find("fw") != std::string::npos ||
                                        lower.find("firmware") != std::string::npos ||
                                        lower.find("model") != std::string::npos || lower == "sw" || lower == "mf";
                if (versionKey) parts.push_back(key + "=" + value);
            }
            if (parts.empty()) continue;
            rows.push_back({service.name, service.ips.empty() ? "" : service.ips.front(),
                            "Bonjour " + BonjourBrowser::label(service.type), joinedVersions(parts, " · ")});
        }
    }
    for (const auto& station : maStations_) {
        if (station.versions.empty()) continue;
        rows.push_back({station.texts.empty() ? station.ip : station.texts.front(), station.ip,
                        station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2",
                        joinedVersions(station.versions, ", ")});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const VersionInfo& a, const VersionInfo& b) {
        return a.ip != b.ip ? a.ip < b.ip : a.source < b.source;
    });
    return rows;
}

}  // namespace qv
