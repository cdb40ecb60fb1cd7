#include "Quorvantis/network/NetworkRemote.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/ClientMode.h"
#include "Quorvantis/remote/NetworkRemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "platform/Base64.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

constexpr const char* kNetworkConfigKey = "network.v1";

// A settings value that holds JSON: stored as data ({"$data": base64}), as text, or as itself.
std::optional<nlohmann::json> networkRemoteStoredJSON(const nlohmann::json& value) {
    std::string text;
    if (value.is_object() && value.size() == 1 && value.contains("$data") && value["$data"].is_string()) {
        const auto bytes = base64Decode(value["$data"].get<std::string>());
        if (!bytes) return std::nullopt;
        text.assign(bytes->begin(), bytes->end());
    } else if (value.is_string()) {
        text = value.get<std::string>();
    } else {
        return value;
    }
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<NetConfig> networkConfigFromSetting(const nlohmann::json& value) {
    const auto json = networkRemoteStoredJSON(value);
    if (!json || !json->is_object()) return std::nullopt;
    return NetConfig::fromJSON(*json);
}

std::optional<std::map<std::string, std::string>> distributorMapFromSetting(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    std::map<std::string, std::string> map;
    for (const auto& [name, address] : value.items()) {
        if (!address.is_string()) return std::nullopt;
        map[name] = address.get<std::string>();
    }
    return map;
}

// The mirrored configuration part: NetConfig's own JSON.
struct MaskedNetConfig {
    NetConfig config;
    nlohmann::json toJSON() const { return config.toJSON(); }
    static std::optional<MaskedNetConfig> fromJSON(const nlohmann::json& json) {
        auto config = NetConfig::fromJSON(json);
        if (!config) return std::nullopt;
        return MaskedNetConfig{std::move(*config)};
    }
};

void registerNetworkSettings(NetworkMonitor& monitor) {
    auto& preparers = RemoteConfig::preparers();
    // Bytes that are no network configuration are refused before they are stored: kept, they
    // would stand in the settings until the next save and be read at the next start.
    preparers[kNetworkConfigKey] = [](const nlohmann::json& value) {
        if (!networkConfigFromSetting(value)) throw RemoteConfig::Refused("Keine gültige Netzwerk-Konfiguration");
        return value;
    };
    // A map with a value that is no text is refused, not taken as an empty map: one bad entry
    // must not wipe every distributor's board.
    preparers[TovrelindaxStore::distributorMapKey] = [](const nlohmann::json& value) {
        if (!distributorMapFromSetting(value))
            throw RemoteConfig::Refused("Verteiler-Zuordnung: Namen und Adressen als Text erwartet");
        return value;
    };
    RemoteConfig::appliers().emplace_back(kNetworkConfigKey, [&monitor](const std::string& key) {
        const auto stored = UserDefaults::standard().get(key);
        if (!stored) return;
        if (auto config = networkConfigFromSetting(*stored)) monitor.applyConfigFromClient(std::move(*config));
    });
    RemoteConfig::appliers().emplace_back(TovrelindaxStore::distributorMapKey, [](const std::string& key) {
        const auto stored = UserDefaults::standard().get(key);
        if (!stored) return;
        if (auto map = distributorMapFromSetting(*stored)) TovrelindaxStore::shared().setDistributorMap(std::move(*map));
    });
}

}  // namespace

NetConfig NetworkRemote::maskSecrets(const NetConfig& config) {
    NetConfig masked = config;
    for (auto& device : masked.devices)
        if (!device.community.empty() && device.community != "public") device.community = placeholder;
    return masked;
}

NetConfig NetworkRemote::restoreSecrets(const NetConfig& incoming, const NetConfig& stored) {
    std::map<std::string, std::string> communities;
    for (const auto& device : stored.devices) communities.try_emplace(device.id, device.community);
    NetConfig restored = incoming;
    for (auto& device : restored.devices) {
        if (device.community != placeholder) continue;
        const auto it = communities.find(device.id);
        device.community = it == communities.end() ? "public" : it->second;
    }
    return restored;
}

void NetworkRemote::registerRemote(NetworkMonitor& monitor) {
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<MaskedNetConfig>>(
        "netconfig", configInterval, [&monitor] { return MaskedNetConfig{maskSecrets(monitor.config())}; },
        [&monitor](const MaskedNetConfig& received) {
            if (received.config != monitor.config()) monitor.setConfig(received.config);
        }));
    if (ClientMode::active()) return;
    registerNetworkSettings(monitor);
    NetworkRemoteActions::registerActions(monitor);
}

}  // namespace qv
