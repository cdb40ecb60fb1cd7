#include "Quorvantis/power/ConnectorStore.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

std::string wholeAmpsText(double amps) {
    if (!std::isfinite(amps) || std::abs(amps) >= 9.0e15) return "– A";
    return std::to_string(static_cast<long long>(std::trunc(amps))) + " A";
}

}  // namespace

const std::vector<PowerConnector>& PowerConnector::library() {
    static const std::vector<PowerConnector> connectors{
        {"pl400", "Powerlock 400 A", 400}, {"pl250", "Powerlock 250 A", 250}, {"cee125", "CEE 125 A", 125},
        {"cee63", "CEE 63 A", 63},         {"cee32", "CEE 32 A", 32},         {"cee16", "CEE 16 A", 16},
        {"schuko", "Schuko 16 A (1-phasig)", 16},
    };
    return connectors;
}

std::optional<PowerConnector> PowerConnector::find(const std::string& id) {
    for (const auto& c : library())
        if (c.id == id) return c;
    return std::nullopt;
}

ConnectorStore& ConnectorStore::shared() {
    static ConnectorStore store;
    return store;
}

ConnectorStore::ConnectorStore(bool client)
    : unreadable_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    if (client) return;
    bool valid = false;
    const auto stored = readStored(valid);
    if (!valid) return;
    entries_ = decode(*stored, unreadable_.get());
    save();
}

ConnectorStore::~ConnectorStore() = default;

std::optional<nlohmann::json> ConnectorStore::readStored(bool& valid) const {
    valid = false;
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return std::nullopt;
    const auto bytes = StoredJSON::bytes(*stored);
    if (!bytes) return std::nullopt;
    auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    valid = true;
    return json;
}

std::map<std::string, ConnectorStore::Entry> ConnectorStore::decode(const nlohmann::json& json,
                                                                    nlohmann::json* unreadable) {
    std::map<std::string, Entry> result;
    if (!json.is_object()) return result;
    for (const auto& [item, value] : json.items()) {
        const bool whole = value.is_object() && value.contains("connector") && value["connector"].is_string() &&
                           value.contains("amps") && value["amps"].is_number();
        if (whole) result[item] = Entry{value["connector"].get<std::string>(), value["amps"].get<double>()};
        else if (unreadable) (*unreadable)[item] = value;
    }
    return result;
}

void ConnectorStore::setEntries(std::map<std::string, Entry> entries) {
    for (const auto& [item, entry] : entries) unreadable_->erase(item);
    entries_ = std::move(entries);
    save();
}

void ConnectorStore::set(const std::string& item, const std::optional<PowerConnector>& connector) {
    unreadable_->erase(item);
    if (connector) entries_[item] = Entry{connector->id, connector->amps};
    else entries_.erase(item);
    save();
}

std::optional<ConnectorStore::Rating> ConnectorStore::rating(const std::string& item) const {
    // A rating that is not finite judges no load: such a value is treated as no rating at all.
    if (const auto it = entries_.find(item);
        it != entries_.end() && it->second.amps > 0 && std::isfinite(it->second.amps)) {
        if (const auto catalogue = PowerConnector::find(it->second.connector))
            return Rating{catalogue->name, it->second.amps, false};
        return Rating{wholeAmpsText(it->second.amps), it->second.amps, false};
    }
    if (item.rfind("rack:", 0) != 0) return std::nullopt;
    const std::string mac = item.substr(5);
    for (const auto& state : TovrelindaxStore::shared().racks) {
        if (state.rack.mac != mac) continue;
        const auto capacity = state.data ? state.data->input("SourceCapacity") : std::nullopt;
        if (capacity && *capacity > 0 && std::isfinite(*capacity)) return Rating{wholeAmpsText(*capacity) + " (vom Verteiler)", *capacity, true};
        return std::nullopt;
    }
    return std::nullopt;
}

void ConnectorStore::save() {
    nlohmann::json json = *unreadable_;
    for (const auto& [item, entry] : entries_) json[item] = {{"connector", entry.connector}, {"amps", entry.amps}};
    const std::string text = json.dump();
    SettingsStore::set(nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end())), key);
}

void ConnectorStore::reload() {
    bool valid = false;
    const auto stored = readStored(valid);
    auto unreadable = nlohmann::json::object();
    auto fresh = valid ? decode(*stored, &unreadable) : std::map<std::string, Entry>{};
    *unreadable_ = unreadable;
    if (fresh == entries_) return;
    entries_ = std::move(fresh);
    save();
}

void ConnectorStore::applyRemote(const ConnectorRemoteState& state) {
    if (state.entries == entries_) return;
    entries_ = state.entries;
    save();
}

void ConnectorStore::registerRemote(bool client) {
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<ConnectorRemoteState>>(
        "connectors", 5.0, [] { return ConnectorRemoteState{ConnectorStore::shared().entries()}; },
        [](const ConnectorRemoteState& state) { ConnectorStore::shared().applyRemote(state); }));
    static bool applierRegistered = false;
    if (client || applierRegistered) return;
    applierRegistered = true;
    RemoteConfig::appliers().emplace_back(key, [](const std::string&) { ConnectorStore::shared().reload(); });
}

nlohmann::json ConnectorRemoteState::toJSON() const {
    nlohmann::json map = nlohmann::json::object();
    for (const auto& [item, entry] : entries) map[item] = {{"connector", entry.connector}, {"amps", entry.amps}};
    return {{"entries", map}};
}

std::optional<ConnectorRemoteState> ConnectorRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("entries") || !json["entries"].is_object()) return std::nullopt;
    auto unreadable = nlohmann::json::object();
    ConnectorRemoteState state{ConnectorStore::decode(json["entries"], &unreadable)};
    if (!unreadable.empty()) return std::nullopt;
    return state;
}

}  // namespace qv
