#pragma once
// Everything the network overview shows, worked out from one picture of the monitor: the eleven
// tiles, the problem lines and the adapter rows. The picture (`NetOverviewInput`) is plain data so
// that the rules can be checked without a running monitor; `NetOverviewInput::of` takes it from
// the monitor at each refresh.
//
//   auto model = NetOverviewModel::build(NetOverviewInput::of(net, extras));
//   model.tiles[0].value;          // "12 / 14"
//   model.problems.front().text;   // "Bühne links (10.0.1.23) nicht erreichbar"
#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/localups/LocalUPS.h"
#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/NetOverviewTile.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class NetworkMonitor;

struct NetOverviewInput {
    struct Adapter {
        NetInterface interface;
        AdapterRole role = AdapterRole::all;
        std::string label;
    };

    bool isRunning = false;
    NetConfig config;
    std::vector<NetDevice> physicalDevices;
    std::vector<std::optional<bool>> physicallyOnline;  // one per physical device
    std::map<std::string, DeviceState> states;
    std::vector<UniverseState> universes;
    std::vector<ArtNodeState> artNodes;
    std::vector<MANetStation> maStations;
    std::vector<LocalUPS::Entry> localUPS;
    std::vector<std::string> bonjourTypes;  // the type of every found service
    std::vector<Adapter> adapters;          // the active adapters in their order
    NetExtrasSnapshot extras;
    Clock::WallTime now;
    // The readable name of a PTP clock identity; unset: the identity itself.
    std::function<std::string(const std::string&)> clockName;

    // The monitor's current picture; `extras` for what the monitor does not hold itself.
    static NetOverviewInput of(NetworkMonitor& net, NetExtrasSnapshot extras = {});
};

struct NetOverviewModel {
    enum class Tone { red, orange };
    struct ProblemLine {
        std::string symbol;
        Tone tone = Tone::red;
        std::string text;
        bool operator==(const ProblemLine&) const = default;
    };
    struct AdapterLine {
        std::string roleText;
        std::string roleSymbol;
        std::string label;
        std::string addresses;  // "<addresses>, … · <subnet>"
        int nodes = 0;
        int devices = 0;
        std::string counts;  // "12 Nodes · 30 Geräte"
        bool operator==(const AdapterLine&) const = default;
    };

    bool stoppedNote = false;  // the monitor does not run
    std::vector<NetOverviewTile> tiles;
    std::vector<ProblemLine> problems;  // empty: no problems box
    std::vector<AdapterLine> adapters;

    static constexpr const char* stoppedText = "Überwachung ist aus – oben auf „Überwachen“ klicken.";
    static constexpr const char* stoppedSymbol = "pause.circle";

    static NetOverviewModel build(const NetOverviewInput& input);

    // Whether `ip` lies in the adapter's subnet (address, netmask and ip all dotted IPv4).
    static bool inSubnet(const NetInterface& adapter, const std::string& ip);
    // A hot sensor's temperature in whole degrees with " °C"; "–" when it has no whole number.
    static std::string degrees(double celsius);
};

}  // namespace qv
