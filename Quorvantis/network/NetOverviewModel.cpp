#include "Quorvantis/network/NetOverviewModel.h"

#include "NetCore/lighting/MANet.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/OverviewSummaries.h"

#include <cstddef>
#include <set>
#include <utility>

namespace qv {

namespace {

std::string overviewCount(std::size_t n) { return std::to_string(n); }

std::string overviewJoined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty() || &part != &parts.front()) text += separator;
        text += part;
    }
    return text;
}

bool overviewBeginsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A fan, power supply or sensor paired with the device it belongs to.
template <class Part>
struct OverviewPart {
    const NetDevice* device;
    const Part* part;
};

std::string overviewSourceText(const SourceState& source) {
    return source.name + " [" + (source.priority ? std::to_string(*source.priority) : std::string("–")) + "]";
}

}  // namespace

bool NetOverviewModel::inSubnet(const NetInterface& adapter, const std::string& ip) {
    const auto address = NetInterface::ipToUInt32(adapter.address);
    const auto mask = NetInterface::ipToUInt32(adapter.netmask);
    const auto other = NetInterface::ipToUInt32(ip);
    return address && mask && other && (*address & *mask) == (*other & *mask);
}

std::string NetOverviewModel::degrees(double celsius) {
    const auto whole = OverviewSummaries::wholeNumber(celsius);
    return (whole ? std::to_string(*whole) : std::string(OverviewSummaries::dash)) + " °C";
}

NetOverviewModel NetOverviewModel::build(const NetOverviewInput& in) {
    NetOverviewModel model;
    model.stoppedNote = !in.isRunning;

    // Devices and their reachability.
    std::size_t online = 0;
    std::vector<const NetDevice*> offline;
    for (std::size_t i = 0; i < in.physicalDevices.size(); ++i) {
        const auto state = i < in.physicallyOnline.size() ? in.physicallyOnline[i] : std::nullopt;
        if (state == true) ++online;
        if (state == false) offline.push_back(&in.physicalDevices[i]);
    }

    // Universes and senders.
    std::vector<std::pair<const UniverseState*, std::vector<SourceState>>> conflicts;
    std::set<std::pair<std::string, std::string>> senders;
    std::size_t maNetUniverses = 0;
    for (const auto& universe : in.universes) {
        auto active = universe.activeSources();
        for (const auto& source : active) senders.emplace(source.name, source.ip);
        if (universe.key.proto == NetProtocol::manet2) ++maNetUniverses;
        if (universe.hasConflict()) conflicts.emplace_back(&universe, std::move(active));
    }

    // Switches read over SNMP (UPS units have their own tile).
    std::size_t snmpDevices = 0, withReading = 0;
    std::vector<OverviewPart<SwitchStatus::Component>> failed;
    std::vector<OverviewPart<SwitchStatus::Sensor>> hot;
    for (const auto& device : in.physicalDevices) {
        if (!device.snmp || device.role == NetDeviceRole::ups) continue;
        ++snmpDevices;
        const auto state = in.states.find(device.id);
        if (state == in.states.end() || !state->second.snmp) continue;
        ++withReading;
        const auto& reading = *state->second.snmp;
        for (const auto& fan : reading.fans)
            if (!fan.ok) failed.push_back({&device, &fan});
        for (const auto& supply : reading.powerSupplies)
            if (!supply.ok) failed.push_back({&device, &supply});
        for (const auto& sensor : reading.temperatures)
            if (sensor.celsius >= in.config.tempLimit) hot.push_back({&device, &sensor});
    }

    const auto& extras = in.extras;
    std::vector<std::pair<const PTPDomainState*, std::vector<std::string>>> multiMaster;
    for (const auto& domain : extras.ptpDomains) {
        auto masters = domain.grandmasters(in.now);
        if (masters.size() >= 2) multiMaster.emplace_back(&domain, std::move(masters));
    }

    // The tiles.
    auto& tiles = model.tiles;
    tiles.push_back({"Geräte online", overviewCount(online) + " / " + overviewCount(in.physicalDevices.size()), "checkmark.circle",
                     offline.empty() ? StatusLevel::ok : StatusLevel::bad, ""});
    tiles.push_back({"Art-Net-Nodes", overviewCount(in.artNodes.size()), "point.3.connected.trianglepath.dotted", std::nullopt, ""});
    std::string consoles;
    if (!extras.artControllers.empty()) {
        consoles = overviewCount(extras.artControllers.size()) + " Art-Net-Pult(e)";
        if (senders.empty() && !in.config.artnetSubscribe) consoles += " · Unicast";
    }
    tiles.push_back({"DMX-Quellen", overviewCount(senders.size()), "slider.horizontal.below.rectangle", std::nullopt, consoles});
    tiles.push_back({"Universen", overviewCount(in.universes.size()), "square.grid.3x3",
                     conflicts.empty() ? StatusLevel::ok : StatusLevel::bad,
                     conflicts.empty() ? "keine Konflikte" : overviewCount(conflicts.size()) + " Konflikt(e)"});
    std::string switchCaption = "Temperatur ok";
    if (!failed.empty())
        switchCaption = overviewCount(failed.size()) + " Lüfter/Netzteil-Fehler";
    else if (!hot.empty())
        switchCaption = overviewCount(hot.size()) + " zu heiß";
    tiles.push_back({"Switche", overviewCount(withReading) + " / " + overviewCount(snmpDevices), "network",
                     failed.empty() && hot.empty() ? StatusLevel::ok : StatusLevel::bad, switchCaption});
    const auto ups = OverviewSummaries::ups(OverviewSummaries::upsReadings(in.config, in.states, in.localUPS));
    tiles.push_back({"USV", ups.value, "minus.plus.batteryblock", ups.level, ups.caption});

    std::set<std::string> stationIPs, stationProtocols;
    for (const auto& station : in.maStations) {
        stationIPs.insert(station.ip);
        stationProtocols.insert(std::string(MANet::rawValue(station.version)));
    }
    std::vector<std::string> maParts;
    if (!stationProtocols.empty())
        maParts.push_back(overviewJoined({stationProtocols.begin(), stationProtocols.end()}, " · "));
    if (maNetUniverses > 0) maParts.push_back(overviewCount(maNetUniverses) + " Universen DMX");
    tiles.push_back({"MA-Net", overviewCount(stationIPs.size()), "slider.horizontal.below.rectangle", std::nullopt,
                     overviewJoined(maParts, " · ")});

    const auto ptp = OverviewSummaries::ptp(extras.ptpDomains, in.now, in.clockName);
    tiles.push_back({"PTP-Takt", ptp.value, "metronome", ptp.level, ptp.caption});
    const auto igmp = OverviewSummaries::igmp(extras.igmp, extras.netFlags, extras.captureFailed);
    tiles.push_back({"IGMP-Querier", igmp.value, "arrow.triangle.branch", igmp.level, igmp.caption});
    tiles.push_back({"Adressen", overviewCount(extras.arpTable.size()), "number",
                     extras.ipConflicts.empty() ? StatusLevel::ok : StatusLevel::bad,
                     extras.ipConflicts.empty() ? OverviewSummaries::unknownCaption(in.config.knownMACs, extras.arpTable)
                                                : overviewCount(extras.ipConflicts.size()) + " IP-Konflikt(e)"});
    std::size_t dante = 0, ndi = 0;
    for (const auto& type : in.bonjourTypes) {
        if (overviewBeginsWith(type, "_netaudio")) ++dante;
        if (overviewBeginsWith(type, "_ndi")) ++ndi;
    }
    tiles.push_back({"Dante / NDI", overviewCount(dante) + " / " + overviewCount(ndi), "hifispeaker", std::nullopt, ""});

    // The problem lines, group after group.
    auto& problems = model.problems;
    for (const auto* device : offline)
        problems.push_back({"wifi.slash", Tone::red, device->name + " (" + device->ip + ") nicht erreichbar"});
    for (const auto& [universe, active] : conflicts) {
        std::vector<std::string> parts;
        for (const auto& source : active) parts.push_back(overviewSourceText(source));
        problems.push_back({"exclamationmark.2", Tone::red,
                            std::string(rawValue(universe->key.proto)) + " " + universe->key.label() + ": " +
                                overviewJoined(parts, " ↔ ")});
    }
    for (const auto& [device, part] : failed)
        problems.push_back({"fan", Tone::red, device->name + ": " + part->name + " " + part->state});
    for (const auto& conflict : extras.ipConflicts)
        problems.push_back({"exclamationmark.2", Tone::red, "IP-Konflikt " + conflict.label() + ": " + overviewJoined(conflict.macs, " ↔ ")});
    for (const auto& [domain, masters] : multiMaster)
        problems.push_back({"metronome", Tone::red, domain->label() + ": mehrere Grandmaster (" + overviewJoined(masters, ", ") + ")"});
    for (const auto& [device, sensor] : hot)
        problems.push_back({"thermometer.high", Tone::orange, device->name + ": " + sensor->name + " " + degrees(sensor->celsius)});

    // The adapter rows.
    for (const auto& adapter : in.adapters) {
        AdapterLine line;
        line.roleText = std::string(shortTitle(adapter.role));
        line.roleSymbol = std::string(symbol(adapter.role));
        line.label = adapter.label;
        line.addresses = overviewJoined(adapter.interface.addresses(), ", ") + " · " + adapter.interface.subnet();
        for (const auto& node : in.artNodes)
            if (inSubnet(adapter.interface, node.ip)) ++line.nodes;
        for (const auto& device : in.config.devices)
            if (inSubnet(adapter.interface, device.ip)) ++line.devices;
        line.counts = std::to_string(line.nodes) + " Nodes · " + std::to_string(line.devices) + " Geräte";
        model.adapters.push_back(std::move(line));
    }
    return model;
}

}  // namespace qv
