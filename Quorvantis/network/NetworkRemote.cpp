#include "Quorvantis/network/NetworkRemote.h"

#include <initializer_list>
#include <map>
#include <string>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/powerboards/TovrelindaxMirror.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/network/NetworkRemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteMirror.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/base/StoredJSON.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

constexpr const char* kNetworkConfigKey = "network.v1";

std::optional<NetConfig> networkConfigFromSetting(const nlohmann::json& value) {
    const auto json = StoredJSON::value(value);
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

// A part of the monitor's state. It holds the monitor only through its handle: once the monitor
// is gone the snapshot is empty and an apply does nothing, without even reading the bytes.
template <typename Part>
class NetworkMonitorMirror : public RemoteMirror {
public:
    using Snapshot = std::function<Part(NetworkMonitor&)>;
    using Apply = std::function<void(NetworkMonitor&, const Part&)>;
    NetworkMonitorMirror(std::string name, double interval, NetworkMonitor& monitor, Snapshot snapshot, Apply apply)
        : name_(std::move(name)), interval_(interval), monitor_(monitor.handle()), snapshot_(std::move(snapshot)),
          apply_(std::move(apply)) {}

    std::string remoteName() const override { return name_; }
    double remoteInterval() const override { return interval_; }
    std::string remoteSnapshot() override {
        auto* monitor = live();
        return monitor ? RemoteStateJSON::encode(snapshot_(*monitor).toJSON()) : std::string();
    }
    void applyRemote(const std::string& bytes) override {
        auto* monitor = live();
        if (!monitor) return;
        const auto part = Part::fromJSON(RemoteStateJSON::decode(bytes));
        if (!part) throw RemoteDecodingError("Der empfangene Zustand „" + name_ + "“ passt nicht.");
        apply_(*monitor, *part);
    }

private:
    NetworkMonitor* live() const {
        const auto handle = monitor_.lock();
        return handle ? *handle : nullptr;
    }
    std::string name_;
    double interval_;
    std::weak_ptr<NetworkMonitor*> monitor_;
    Snapshot snapshot_;
    Apply apply_;
};

template <typename Part>
void registerNetworkPart(const char* name, double interval, NetworkMonitor& monitor,
                         typename NetworkMonitorMirror<Part>::Snapshot snapshot,
                         typename NetworkMonitorMirror<Part>::Apply apply) {
    RemoteRegistry::registerMirror(
        std::make_shared<NetworkMonitorMirror<Part>>(name, interval, monitor, std::move(snapshot), std::move(apply)));
}

void registerNetworkMirrors(NetworkMonitor& monitor) {
    registerNetworkPart<NetCoreRemoteState>(
        "net", 2, monitor, [](NetworkMonitor& m) { return m.remoteCore(); },
        [](NetworkMonitor& m, const NetCoreRemoteState& part) { m.applyRemoteCore(part); });
    registerNetworkPart<MaskedNetConfig>(
        "netconfig", NetworkRemote::configInterval, monitor,
        [](NetworkMonitor& m) { return MaskedNetConfig{NetworkRemote::maskSecrets(m.config())}; },
        [](NetworkMonitor& m, const MaskedNetConfig& part) { m.applyRemoteConfig(part.config); });
    registerNetworkPart<NetSNMPRemoteState>(
        "netsnmp", 5, monitor, [](NetworkMonitor& m) { return m.remoteSNMP(); },
        [](NetworkMonitor& m, const NetSNMPRemoteState& part) { m.applyRemoteSNMP(part); });
    registerNetworkPart<NetEventsRemoteState>(
        "netevents", 5, monitor, [](NetworkMonitor& m) { return NetEventsRemoteState{m.events()}; },
        [](NetworkMonitor& m, const NetEventsRemoteState& part) { m.applyRemoteEvents(part.events); });
    registerNetworkPart<NetLargeRemoteState>(
        "netlarge", 15, monitor, [](NetworkMonitor& m) { return m.remoteLarge(); },
        [](NetworkMonitor& m, const NetLargeRemoteState& part) { m.applyRemoteLarge(part); });
    TovrelindaxMirror::registerMirror();
    // Parts of features not built yet (timecode sources, show-network services, NDI, Luminex,
    // RDM, the server's network administration, console checks): an empty record under the part's name
    // and interval until the feature brings its own mirror.
    for (const auto& [name, interval] : std::initializer_list<std::pair<const char*, double>>{
             {"timecode", 1}, {"services", 5}, {"ndi", 5}, {"luminex", 5}, {"rdm", 2},
             {"netadmin", 10}, {"consolecheck", 2}})
        RemoteRegistry::registerMirror(std::make_shared<PendingMirror>(name, interval));
}

void registerNetworkSettings(NetworkMonitor& monitor) {
    auto& preparers = RemoteConfig::preparers();
    // Bytes that are no network configuration are refused before they are stored: kept, they
    // would stand in the settings until the next save and be read at the next start.
    preparers[kNetworkConfigKey] = [](const nlohmann::json& value) {
        const auto config = networkConfigFromSetting(value);
        if (!config) throw RemoteConfig::Refused("Keine gültige Netzwerk-Konfiguration");
        if (!NetworkRemote::withinClientBounds(*config))
            throw RemoteConfig::Refused("Netzwerk-Konfiguration zu groß (höchstens " +
                                        std::to_string(NetworkRemote::maxClientEntries) + " Einträge je Liste)");
        return value;
    };
    // A map with a value that is no text is refused, not taken as an empty map: one bad entry
    // must not wipe every distributor's board.
    preparers[TovrelindaxStore::distributorMapKey] = [](const nlohmann::json& value) {
        const auto map = distributorMapFromSetting(value);
        if (!map) throw RemoteConfig::Refused("Verteiler-Zuordnung: Namen und Adressen als Text erwartet");
        if (map->size() > NetworkRemote::maxClientEntries)
            throw RemoteConfig::Refused("Verteiler-Zuordnung zu groß (höchstens " +
                                        std::to_string(NetworkRemote::maxClientEntries) + " Einträge)");
        return value;
    };
    RemoteConfig::appliers().emplace_back(kNetworkConfigKey, [&monitor](const std::string& key) {
        const auto stored = UserDefaults::standard().get(key);
        if (!stored) return;
        auto config = networkConfigFromSetting(*stored);
        if (!config) throw RemoteConfig::Refused("Keine gültige Netzwerk-Konfiguration");
        monitor.applyConfigFromClient(std::move(*config));
    });
    RemoteConfig::appliers().emplace_back(TovrelindaxStore::distributorMapKey, [](const std::string& key) {
        const auto stored = UserDefaults::standard().get(key);
        if (!stored) return;
        auto map = distributorMapFromSetting(*stored);
        if (!map) throw RemoteConfig::Refused("Verteiler-Zuordnung: Namen und Adressen als Text erwartet");
        TovrelindaxStore::shared().setDistributorMap(std::move(*map));
    });
}

}  // namespace

bool NetworkRemote::withinClientBounds(const NetConfig& config) {
    const auto fits = [](std::size_t count) { return count <= maxClientEntries; };
    std::size_t fans = 0;
    for (const auto& [device, names] : config.fansSeen) fans += names.size();
    std::size_t watchedPorts = 0;
    for (const auto& device : config.devices) watchedPorts += device.portSelection.ports.size();
    std::size_t protocolAdapters = 0;
    for (const auto& [protocol, adapters] : config.protocolAdapters) protocolAdapters += adapters.size();
    return fits(config.devices.size()) && fits(watchedPorts) && fits(config.interfaces.size()) && fits(config.fansSeen.size()) && fits(fans) &&
           fits(config.knownMACs.size()) && fits(config.interfaceRoles.size()) && fits(config.interfaceLabels.size()) &&
           fits(config.protocolAdapters.size()) && fits(protocolAdapters) && fits(config.igmpQuerierExpected.size()) &&
           fits(config.sacnUniverseSet().size());
}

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

void NetworkRemote::registerRemote(NetworkMonitor& monitor, bool client) {
    registerNetworkMirrors(monitor);
    if (client) return;
    registerNetworkSettings(monitor);
    NetworkRemoteActions::registerActions(monitor);
}

}  // namespace qv
