#include "Quorvantis/remote/RemoteServer.h"

#include "core/foundation/AppFolders.h"
#include "core/identity/Ed25519.h"
#include "core/identity/TrustText.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace qv {
namespace {

// Seconds between 1970-01-01 and 2001-01-01 UTC: the table stores its dates from 2001 on.
constexpr double kPairingEpochOffset = 978307200;

double pairingUnixNow() {
    return std::chrono::duration<double>(clock().now().time_since_epoch()).count();
}

// Uniform over 0...999,999: draws of 32 bits at or above the largest multiple of a million are
// drawn again, so no code is likelier than another.
std::uint32_t pairingCodeNumber() {
    constexpr std::uint64_t range = 1000000;
    constexpr std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
    for (;;) {
        const auto bytes = secureRandomBytes(4);
        const std::uint64_t value = (std::uint64_t{bytes[0]} << 24) | (std::uint64_t{bytes[1]} << 16) |
                                    (std::uint64_t{bytes[2]} << 8) | std::uint64_t{bytes[3]};
        if (value < limit) return static_cast<std::uint32_t>(value % range);
    }
}

bool pairingIsClientID(const std::string& id) {
    return id.size() == 12 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::string RemoteServer::hash(const std::string& text) { return sha256HexOf(textBytes(text)); }

std::filesystem::path RemoteServer::codeFile() { return AppFolders::data() / codeFileName; }

std::string RemoteServer::newPairingCode() {
    const std::string code = fmt::format("{:06d}", pairingCodeNumber());
    const nlohmann::json record = {{"hash", hash(code)}, {"expires", pairingUnixNow() + codeLifetime}};
    // The digest of a six-digit code is quickly reversed: only the server's own user may read it.
    writeFileAtomically(codeFile(), record.dump(), 0600);
    return code;
}

RemoteServer::Tokens RemoteServer::tokens() {
    Tokens table;
    const auto bytes = UserDefaults::standard().data(tokensKey);
    if (!bytes) return table;
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_object() || !value.contains("name") || !value["name"].is_string()) continue;
        TokenInfo info;
        info.name = value["name"].get<std::string>();
        if (value.contains("created") && value["created"].is_number()) info.created = value["created"].get<double>();
        if (value.contains("seen") && value["seen"].is_number()) info.seen = value["seen"].get<double>();
        if (value.contains("device") && value["device"].is_string()) info.device = value["device"].get<std::string>();
        table[key] = std::move(info);
    }
    return table;
}

void RemoteServer::save(const Tokens& tokens) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, info] : tokens) {
        nlohmann::json entry = {{"name", info.name}, {"created", info.created}, {"seen", info.seen}};
        if (info.device) entry["device"] = *info.device;
        json[key] = std::move(entry);
    }
    const std::string text = json.dump();
    UserDefaults::standard().setData(tokensKey, UserDefaults::Bytes(text.begin(), text.end()));
}

std::vector<nlohmann::json> RemoteServer::pairedClients() {
    const Tokens table = tokens();
    std::vector<std::pair<std::string, TokenInfo>> entries(table.begin(), table.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second.created < b.second.created; });
    std::vector<nlohmann::json> list;
    for (const auto& [key, info] : entries)
        list.push_back({{"id", key.substr(0, 12)},
                        {"name", info.name},
                        {"created", info.created + kPairingEpochOffset},
                        {"seen", info.seen + kPairingEpochOffset},
                        {"bound", info.device.has_value()}});
    return list;
}

std::optional<std::string> RemoteServer::unpair(const std::string& id) {
    if (!pairingIsClientID(id)) return std::nullopt;
    Tokens table = tokens();
    const auto it = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first.rfind(id, 0) == 0; });
    if (it == table.end()) return std::nullopt;
    std::string name = it->second.name;
    table.erase(it);
    save(table);
    return name;
}

}  // namespace qv
