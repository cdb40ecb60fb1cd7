// The adapter part of ConfigTransfer: adapter names differ between machines, so the network
// configuration inside a bundle is cleared or fitted to the machine that takes it. It reads the
// network configuration's own record, which the transport below it must not know.
#include "Quorvantis/remote/ConfigTransfer.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/NetConfig.h"

namespace qv {

namespace {

std::string joinedAdapterNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Tunnels, bridges and container links never carry the show network.
bool isVirtualAdapterName(const std::string& name) {
    for (std::string_view prefix : {"docker", "br-", "veth", "virbr", "tailscale", "wg", "zt"})
        if (name.starts_with(prefix)) return true;
    return false;
}

std::optional<NetConfig> adapterConfigFrom(const std::string& data) {
    const auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return NetConfig::fromJSON(json);
}

}  // namespace

std::string ConfigTransfer::withoutAdapters(const std::string& data) {
    if (auto config = adapterConfigFrom(data)) {
        config->interfaces.clear();
        config->interfaceRoles.clear();
        return config->toJSON().dump();
    }
    auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return data;
    json["interfaces"] = nlohmann::json::array();
    json["interfaceRoles"] = nlohmann::json::object();
    return json.dump();
}

bool ConfigTransfer::hasWirelessEntry(const std::string& adapter) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path("/sys/class/net") / adapter / "wireless", ec);
}

ConfigTransfer::AdaptedAdapters ConfigTransfer::adaptedAdapters(const std::string& data,
                                                                const std::vector<NetInterface>& present,
                                                                bool linuxServer, const WirelessCheck& isWireless) {
    auto config = adapterConfigFrom(data);
    if (!config) return {withoutAdapters(data), std::nullopt};

    std::set<std::string> presentNames;
    for (const auto& adapter : present) presentNames.insert(adapter.name);
    std::vector<std::string> kept, dropped;
    for (const auto& name : config->interfaces) (presentNames.contains(name) ? kept : dropped).push_back(name);
    config->interfaces = kept;
    std::erase_if(config->interfaceRoles, [&](const auto& entry) { return !presentNames.contains(entry.first); });

    std::optional<std::string> note;
    if (!kept.empty()) {
        if (!dropped.empty())
            note = "Übernommen: Adapter " + joinedAdapterNames(kept) + "; nicht vorhanden und verworfen: " +
                   joinedAdapterNames(dropped) + ".";
    } else if (!linuxServer) {
        // The monitor watches the wired adapters by itself when the list is empty.
        if (!dropped.empty())
            note = "Adapter aus der übernommenen Konfiguration gibt es hier nicht (" + joinedAdapterNames(dropped) +
                   ") – überwacht werden die Kabel-Adapter automatisch.";
    } else {
        // A headless server has nobody to pick adapters: prefer the cables, else take what is there.
        std::vector<const NetInterface*> candidates, wired;
        for (const auto& adapter : present) {
            if (adapter.isPointToPoint || isVirtualAdapterName(adapter.name)) continue;
            candidates.push_back(&adapter);
            if (!adapter.name.starts_with("wl") && !isWireless(adapter.name)) wired.push_back(&adapter);
        }
        const auto& chosen = wired.empty() ? candidates : wired;
        std::set<std::string> chosenNames;
        for (const auto* adapter : chosen) chosenNames.insert(adapter->name);
        config->interfaces.assign(chosenNames.begin(), chosenNames.end());

        std::string text = dropped.empty() ? "Keine Adapter in der übernommenen Konfiguration"
                                           : "Adapter aus der übernommenen Konfiguration gibt es hier nicht (" +
                                                 joinedAdapterNames(dropped) + ")";
        if (chosen.empty()) {
            text += " – und kein aktiver Adapter mit IP-Adresse: überwacht wird erst, wenn ein Kabel bzw. WLAN "
                    "eine Adresse hat.";
        } else {
            std::vector<std::string> labels;
            for (const auto* adapter : chosen) labels.push_back(adapter->name + " (" + adapter->address + ")");
            text += " – überwacht werden jetzt: " + joinedAdapterNames(labels) + ".";
        }
        note = text;
    }
    return {config->toJSON().dump(), note};
}

}  // namespace qv
