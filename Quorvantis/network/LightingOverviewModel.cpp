#include "Quorvantis/network/LightingOverviewModel.h"

#include "NetCore/lighting/MANet.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace qv {

namespace {

std::string lightingCount(std::size_t n) { return std::to_string(n); }

std::string lightingJoined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? separator : std::string()) + parts[i];
    return text;
}

// A protocol's tile: no dot without universes, red when any of them clashes, green otherwise.
std::optional<StatusLevel> protocolLevel(const std::vector<const UniverseState*>& universes) {
    if (universes.empty()) return std::nullopt;
    for (const auto* universe : universes)
        if (universe->hasConflict()) return StatusLevel::bad;
    return StatusLevel::ok;
}

std::string universeTitle(const UniverseState& universe) {
    return std::string(rawValue(universe.key.proto)) + " " + universe.key.label();
}

}  // namespace

LightingOverviewInput LightingOverviewInput::of(const NetworkMonitor& net) {
    LightingOverviewInput in;
    in.isRunning = net.isRunning();
    in.universes = net.universes();
    in.artNodes = net.artNodes().size();
    in.artControllers = net.artControllers().size();
    in.maStations = net.maStations();
    return in;
}

LightingOverviewModel LightingOverviewModel::build(const LightingOverviewInput& in) {
    LightingOverviewModel model;
    model.stoppedNote = !in.isRunning;

    std::vector<const UniverseState*> conflicts, withoutData, artNet, sacn;
    // A sender is one name at one address, however many universes it sends.
    std::set<std::pair<std::string, std::string>> senders;
    std::set<std::string> sacnNames;
    for (const auto& universe : in.universes) {
        const auto active = universe.activeSources();
        if (universe.hasConflict()) conflicts.push_back(&universe);
        if (!universe.sources.empty() && active.empty()) withoutData.push_back(&universe);
        if (universe.key.proto == NetProtocol::artnet) artNet.push_back(&universe);
        if (universe.key.proto == NetProtocol::sacn) sacn.push_back(&universe);
        for (const auto& source : active) {
            senders.emplace(source.name, source.ip);
            if (universe.key.proto == NetProtocol::sacn) sacnNames.insert(source.name);
        }
    }

    std::set<std::string> stationIPs, stationProtocols;
    for (const auto& station : in.maStations) {
        stationIPs.insert(station.ip);
        stationProtocols.insert(std::string(MANet::rawValue(station.version)));
    }

    auto& tiles = model.tiles;
    tiles.push_back({"Art-Net", lightingCount(artNet.size()), "square.grid.3x3", protocolLevel(artNet),
                     "Universen · " + lightingCount(in.artNodes) + " Nodes"});
    tiles.push_back({"sACN", lightingCount(sacn.size()), "square.grid.3x3.topleft.filled", protocolLevel(sacn),
                     "Universen · " + lightingCount(sacnNames.size()) + " Quellen"});
    tiles.push_back({"DMX-Quellen", lightingCount(senders.size()), "slider.horizontal.below.rectangle", std::nullopt,
                     in.artControllers ? lightingCount(in.artControllers) + " Art-Net-Pult(e)" : ""});
    tiles.push_back({"Konflikte", lightingCount(conflicts.size()), "exclamationmark.2",
                     conflicts.empty() ? StatusLevel::ok : StatusLevel::bad,
                     withoutData.empty() ? "alle Universen mit Daten" : lightingCount(withoutData.size()) + " ohne Daten"});
    tiles.push_back({"MA-Net", lightingCount(stationIPs.size()), "slider.horizontal.below.rectangle", std::nullopt,
                     lightingJoined({stationProtocols.begin(), stationProtocols.end()}, " · ")});

    for (const auto* universe : conflicts) {
        std::vector<std::string> parts;
        for (const auto& source : universe->activeSources())
            parts.push_back(source.name + " [" + (source.priority ? std::to_string(*source.priority) : std::string("–")) + "]");
        model.problems.push_back({"exclamationmark.2", Tone::red, universeTitle(*universe) + ": " + lightingJoined(parts, " ↔ ")});
    }
    for (const auto* universe : withoutData)
        model.problems.push_back({"waveform.slash", Tone::orange, universeTitle(*universe) + ": keine Daten mehr"});
    return model;
}

}  // namespace qv
