#include "Quorvantis/remote/PairingStore.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/remote/TokenStore.h"
#include "core/identity/QVIdentity.h"
#include "platform/UserDefaults.h"

namespace qv {

std::string PairingStore::text(Kind kind) { return kind == Kind::server ? "server" : "bridge"; }

std::string PairingStore::account(Kind kind, const std::string& device) { return text(kind) + "-id:" + device; }

std::optional<DevicePairing> PairingStore::read(Kind kind, const std::string& device) {
    if (device.empty()) return std::nullopt;
    const auto stored = TokenStore::read(account(kind, device));
    if (!stored) return std::nullopt;
    const auto json = nlohmann::json::parse(*stored, nullptr, false);
    if (!json.is_object() || !json.contains("token") || !json["token"].is_string() || !json.contains("key") ||
        !json["key"].is_string())
        return std::nullopt;
    return DevicePairing{json["token"].get<std::string>(), json["key"].get<std::string>()};
}

void PairingStore::write(Kind kind, const std::string& device, const DevicePairing& pairing,
                         const std::optional<std::string>& name, const std::optional<std::string>& address) {
    nlohmann::ordered_json record;
    record["token"] = pairing.token;
    record["key"] = pairing.key;
    TokenStore::write(account(kind, device), record.dump());
    note(kind, device, name, address);
}

void PairingStore::note(Kind kind, const std::string& device, const std::optional<std::string>& name,
                        const std::optional<std::string>& address) {
    auto all = loadIndex();
    auto& entry = all[text(kind)][device];
    if (name && !name->empty()) entry.name = *name;
    if (address) entry.address = *address;
    saveIndex(all);
}

std::map<std::string, PairingStore::Info> PairingStore::index(Kind kind) {
    auto all = loadIndex();
    const auto it = all.find(text(kind));
    return it == all.end() ? std::map<std::string, Info>{} : it->second;
}

PairingStore::Index PairingStore::loadIndex() {
    Index result;
    const auto bytes = UserDefaults::standard().data(indexKey);
    if (!bytes) return result;
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object()) return result;
    for (const auto& [kind, devices] : json.items()) {
        if (!devices.is_object()) return {};
        auto& map = result[kind];
        for (const auto& [device, info] : devices.items()) {
            if (!info.is_object() || !info.contains("name") || !info["name"].is_string() || !info.contains("address") ||
                !info["address"].is_string())
                return {};
            map[device] = Info{info["name"].get<std::string>(), info["address"].get<std::string>()};
        }
    }
    return result;
}

void PairingStore::saveIndex(const Index& index) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [kind, devices] : index) {
        auto& map = json[kind] = nlohmann::json::object();
        for (const auto& [device, info] : devices) map[device] = {{"name", info.name}, {"address", info.address}};
    }
    const std::string text = json.dump();
    UserDefaults::standard().setData(indexKey, UserDefaults::Bytes(text.begin(), text.end()));
}

void PairingStore::forget(Kind kind, const std::string& device) {
    TokenStore::remove(account(kind, device));
    auto all = loadIndex();
    if (auto it = all.find(text(kind)); it != all.end()) it->second.erase(device);
    saveIndex(all);
}

std::string IdentityBinding::Problem::text() const {
    const bool server = kind == PairingStore::Kind::server;
    switch (problem) {
        case Case::other:
            return std::string("Unter dieser Adresse antwortet ") + (server ? "ein anderer Server" : "eine andere Bridge") +
                   " (Kennung " + QVIdentity::shortForm(device) + ") – mit " + (server ? "ihm" : "ihr") +
                   " ist dieser Rechner nicht gekoppelt. Zugang nicht gesendet.";
        case Case::bad:
            return std::string(server ? "Der Server" : "Die Bridge") +
                   " unter dieser Adresse kann die gekoppelte Kennung nicht beweisen – Zugang nicht gesendet.";
        case Case::noIdentity:
            return std::string(server ? "Der Server" : "Die Bridge") +
                   " unter dieser Adresse nennt keine Kennung (ältere Version?) – Zugang nicht gesendet. Adresse prüfen "
                   "oder neu koppeln.";
        case Case::notPaired:
            return server ? "Dieser Rechner ist noch nicht mit dem Server gekoppelt"
                          : "Nicht gekoppelt – an der Bridge: sudo quorvantis-bridge --pair";
    }
    return {};
}

}  // namespace qv
