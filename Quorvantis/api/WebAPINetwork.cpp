// The network page: devices with their live state, problems and notices, UPS units, adapters,
// Art-Net nodes and controllers, and the DMX universes with their senders.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "NetCore/lighting/ArtNet.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace qv::WebAPI {
namespace {

double networkAge(Clock::WallTime now, Clock::WallTime then) { return unixTime(now) - unixTime(then); }

double networkRounded1(double value) { return std::round(value * 10) / 10; }

nlohmann::ordered_json networkOptional(std::optional<double> value) {
    return value && std::isfinite(*value) ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::string networkAdapterRole(const NetConfig& config, const std::string& device) {
    const auto it = config.interfaceRoles.find(device);
    const auto role = it == config.interfaceRoles.end() ? std::nullopt : adapterRole(it->second);
    return std::string(shortTitle(role.value_or(AdapterRole::all)));
}

const char* networkProblemLevel(NetSeverity severity) {
    if (severity == NetSeverity::info) return "info";
    return severity >= NetSeverity::high ? "alarm" : "warning";
}

std::string networkUniverseLabel(const UniverseKey& key) {
    return std::string(rawValue(key.proto)) + " " + key.label();
}

bool networkNodeOutput(const NetworkMonitor& network, int universe) {
    const auto& nodes = network.artNodes();
    return std::any_of(nodes.begin(), nodes.end(), [universe](const ArtNodeState& n) { return n.activeOutputs.contains(universe); });
}

nlohmann::ordered_json networkProblems(const NetworkMonitor& network) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const auto* health = network.health();
    if (health && health->maintenanceActive())
        list.push_back({{"level", "warning"}, {"text", "Wartungsmodus aktiv – Probleme werden nicht gemeldet"}});
    if (health)
        for (const auto& p : health->problems()) {
            if (p.suppressedBy && !p.suppressedBy->empty()) continue;
            nlohmann::ordered_json entry = {
                {"level", networkProblemLevel(p.severity)},
                {"text", std::string(label(p.severity)) + ": " + p.device + " – " + p.text +
                             (p.acknowledged ? " (bestätigt)" : "") + (p.maintenance ? " (Wartung)" : "")}};
            for (const char* prefix : {"ups/", "load/", "messung/", "strom/"})
                if (p.id.rfind(prefix, 0) == 0) entry["area"] = "power";
            list.push_back(std::move(entry));
        }
    for (const auto& universe : network.universes()) {
        if (!universe.hasConflict()) continue;
        std::string names;
        for (const auto& source : universe.activeSources()) names += (names.empty() ? "" : " ↔ ") + source.name;
        list.push_back({{"level", "alarm"}, {"area", "light"},
                        {"text", networkUniverseLabel(universe.key) + ": Konflikt " + names}});
    }
    return list;
}

nlohmann::ordered_json networkUPS(const NetworkMonitor& network) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& device : network.config().devices) {
        if (device.role != NetDeviceRole::ups) continue;
        const auto state = network.states().find(device.id);
        if (state == network.states().end() || !state->second.ups) continue;
        const auto& ups = *state->second.ups;
        list.push_back({{"name", device.name},
                        {"source", std::string(UPSStatus::rawValue(ups.source))},
                        {"charge", networkOptional(ups.charge)},
                        {"runtime", networkOptional(ups.runtimeMinutes)},
                        {"load", networkOptional(ups.maxLoad())},
                        {"onBattery", ups.onBattery()}});
    }
    return list;
}

nlohmann::ordered_json networkDevices(const NetworkMonitor& network) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& device : network.config().devices) {
        const auto it = network.states().find(device.id);
        const DeviceState* state = it == network.states().end() ? nullptr : &it->second;
        std::optional<double> temp;
        if (state && state->snmp)
            for (const auto& sensor : state->snmp->temperatures)
                if (sensor.celsius > -40 && std::isfinite(sensor.celsius)) temp = std::max(temp.value_or(sensor.celsius), sensor.celsius);
        list.push_back({{"id", device.id},
                        {"name", device.name},
                        {"ip", device.ip},
                        {"role", std::string(rawValue(device.role))},
                        {"monitored", device.monitored},
                        {"duplicate", false},
                        {"online", state && state->online ? nlohmann::ordered_json(*state->online) : nullptr},
                        {"latency", state && state->latency ? nlohmann::ordered_json(*state->latency * 1000) : nullptr},
                        {"temp", networkOptional(temp)}});
    }
    return list;
}

nlohmann::ordered_json networkUniverses(const NetworkMonitor& network, Clock::WallTime now) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& universe : network.universes()) {
        const auto active = universe.activeSources();
        std::string status = "none";
        if (universe.hasConflict()) status = "conflict";
        else if (!active.empty()) status = "ok";
        else if (universe.key.proto == NetProtocol::artnet && networkNodeOutput(network, universe.key.number)) status = "nodeOutput";
        else if (!universe.sources.empty()) status = "lost";
        nlohmann::ordered_json names = nlohmann::ordered_json::array(), senders = nlohmann::ordered_json::array();
        for (const auto& source : active) names.push_back(source.name);
        for (const auto& s : universe.sources)
            senders.push_back({{"name", s.name},
                               {"ip", s.ip},
                               {"fps", networkRounded1(s.fps)},
                               {"priority", s.priority ? nlohmann::ordered_json(*s.priority) : nullptr},
                               {"interface", s.interface},
                               {"active", !s.terminated && now - s.lastSeen < std::chrono::seconds(3)}});
        list.push_back({{"id", std::string(rawValue(universe.key.proto)) + ":" + std::to_string(universe.key.number)},
                        {"label", networkUniverseLabel(universe.key)},
                        {"status", status},
                        {"conflict", universe.hasConflict()},
                        {"sources", std::move(names)},
                        {"senders", std::move(senders)},
                        {"receivers", universe.receivers},
                        // The patch's fixtures per universe are not part of this build.
                        {"fixtures", 0}});
    }
    return list;
}

}  // namespace

nlohmann::ordered_json network(NetworkMonitor* monitor) {
    if (!monitor) return nlohmann::ordered_json::object();
    const auto& net = *monitor;
    const auto now = clock().now();
    const auto& config = net.config();
    std::size_t offline = 0;
    for (const auto& device : config.devices) {
        const auto it = net.states().find(device.id);
        if (it != net.states().end() && it->second.online == std::optional<bool>(false)) ++offline;
    }
    int conflicts = 0;
    for (const auto& universe : net.universes()) conflicts += universe.hasConflict() ? 1 : 0;

    nlohmann::ordered_json nodeList = nlohmann::ordered_json::array();
    for (const auto& node : net.artNodes()) {
        nlohmann::ordered_json outputs = nlohmann::ordered_json::array();
        for (int universe : node.outputs) outputs.push_back(ArtNet::label(universe));  // a set: ascending
        nodeList.push_back({{"name", node.shortName}, {"ip", node.ip}, {"outputs", std::move(outputs)},
                            {"age", networkAge(now, node.lastSeen)}, {"interface", node.interface}});
    }
    nlohmann::ordered_json adapters = nlohmann::ordered_json::array();
    for (const auto& adapter : net.activeInterfaces()) {
        std::string ips;
        for (const auto& address : adapter.addresses()) ips += (ips.empty() ? "" : ", ") + address;
        const auto label = config.interfaceLabels.find(adapter.name);
        adapters.push_back({{"name", label != config.interfaceLabels.end() && !label->second.empty() ? label->second
                                                                                                    : adapter.displayName},
                            {"device", adapter.name},
                            {"ip", ips},
                            {"subnet", adapter.subnet()},
                            {"role", networkAdapterRole(config, adapter.name)},
                            {"vlan", adapter.vlanTag ? nlohmann::ordered_json(*adapter.vlanTag) : nullptr},
                            {"vpn", adapter.isPointToPoint}});
    }
    const auto empty = nlohmann::ordered_json::array();
    return {{"running", net.isRunning()},
            {"online", config.devices.size() - offline},
            {"total", config.devices.size()},
            {"nodes", net.artNodes().size()},
            {"universes", net.universes().size()},
            {"nodeList", std::move(nodeList)},
            // The console System Monitor, MA-Net sessions, PTP, timecode and the Art-Net controller
            // list are not part of this build: their lists stay empty.
            {"maSysmon", empty},
            {"maParameters", empty},
            {"maSessions", empty},
            {"adapters", std::move(adapters)},
            {"maNet", empty},
            {"conflicts", conflicts},
            {"problems", networkProblems(net)},
            {"devices", networkDevices(net)},
            {"ups", networkUPS(net)},
            {"ptp", empty},
            {"timecode", empty},
            {"universeList", networkUniverses(net, now)},
            {"controllers", empty},
            {"subscribed", config.artnetSubscribe}};
}

}  // namespace qv::WebAPI
