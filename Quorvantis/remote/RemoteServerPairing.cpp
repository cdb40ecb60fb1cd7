// Pairing by code, the token table and the identity proof of RemoteServer.
#include "Quorvantis/remote/RemoteServer.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Quorvantis/base/EventNoteSink.h"
#include "Quorvantis/remote/RemoteServerState.h"
#include "Quorvantis/remote/TrustServices.h"
#include "Quorvantis/base/WebAccess.h"
#include "core/foundation/AppFolders.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/DeviceKey.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

constexpr double kPairingAttemptWindow = 300;
constexpr std::size_t kFailedPerCaller = 4;   // more than this: 429
constexpr std::size_t kWrongCodesOverall = 29;
constexpr std::size_t kRememberedCallers = 1024;

// Failures count in monotonic time: setting the wall clock (by hand or from a client) neither lifts
// nor stretches them.
// The ceiling of wrong codes overall only stops callers that have failed themselves: a caller
// without a failure can always pair with the right code, so nobody can lock pairing shut from
// other addresses; each new address gets one try while the ceiling holds.
struct PairingAttempts {
    std::map<std::string, std::deque<Clock::MonotonicTime>> failed;  // caller -> times
    std::deque<Clock::MonotonicTime> wrongCodes;                     // the latest, at most the ceiling's worth
};

PairingAttempts& pairingAttempts() {
    static PairingAttempts attempts;
    return attempts;
}

void forgetOldPairingAttempts(Clock::MonotonicTime now) {
    auto& attempts = pairingAttempts();
    const auto old = [now](Clock::MonotonicTime t) { return now - t >= fromSeconds(kPairingAttemptWindow); };
    for (auto& [caller, times] : attempts.failed) std::erase_if(times, old);
    std::erase_if(attempts.failed, [](const auto& entry) { return entry.second.empty(); });
    std::erase_if(attempts.wrongCodes, old);
}

bool pairingCallerRefused(const std::string& caller) {
    const auto& attempts = pairingAttempts();
    const auto failed = attempts.failed.find(caller);
    if (failed == attempts.failed.end()) return false;
    return failed->second.size() > kFailedPerCaller || attempts.wrongCodes.size() > kWrongCodesOverall;
}

// A failure of the caller; the memory of callers stays bounded (the one failing longest ago goes).
void notePairingFailure(const std::string& caller, Clock::MonotonicTime now, bool wrongCode) {
    auto& attempts = pairingAttempts();
    if (!attempts.failed.contains(caller) && attempts.failed.size() >= kRememberedCallers)
        attempts.failed.erase(std::min_element(attempts.failed.begin(), attempts.failed.end(), [](const auto& a, const auto& b) {
            return a.second.back() < b.second.back();
        }));
    auto& times = attempts.failed[caller];
    times.push_back(now);
    if (times.size() > kFailedPerCaller + 1) times.pop_front();
    if (!wrongCode) return;
    attempts.wrongCodes.push_back(now);
    if (attempts.wrongCodes.size() > kWrongCodesOverall + 1) attempts.wrongCodes.pop_front();
}

std::string trimmedPairingText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The first `count` characters (code points) of a UTF-8 text.
std::string pairingNameCut(const std::string& text, std::size_t count) {
    std::size_t at = 0, seen = 0;
    while (at < text.size() && seen < count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++seen;
    }
    return text.substr(0, at);
}

bool pairingCodeMatches(const std::string& code, Clock::WallTime now) {
    if (code.size() != 6) return false;
    const auto bytes = readFile(RemoteServer::codeFile());
    if (!bytes) return false;
    const auto stored = nlohmann::json::parse(*bytes, nullptr, false);
    if (!stored.is_object() || stored.empty()) return false;
    const auto hash = stored.find("hash");
    const auto expires = stored.find("expires");
    if (hash == stored.end() || !hash->is_string() || expires == stored.end() || !expires->is_number()) return false;
    if (!(expires->get<double>() > toUnixSeconds(now))) return false;
    return RemoteServer::hash(code) == hash->get<std::string>();
}

void noteServerEvent(const std::string& level, const std::string& text) {
    if (auto* sink = alarms::EventNoteSink::installed()) sink->note("Server", level, text);
}

nlohmann::json tokenInfoJSON(const RemoteServer::TokenInfo& info) {
    nlohmann::json entry{{"name", info.name}, {"created", info.created}, {"seen", info.seen}};
    if (info.device) entry["device"] = *info.device;
    return entry;
}

std::optional<RemoteServer::TokenInfo> tokenInfoFromJSON(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) return std::nullopt;
    RemoteServer::TokenInfo info{name->get<std::string>()};
    if (const auto created = entry.find("created"); created != entry.end() && created->is_number())
        info.created = created->get<double>();
    if (const auto seen = entry.find("seen"); seen != entry.end() && seen->is_number()) info.seen = seen->get<double>();
    if (const auto device = entry.find("device"); device != entry.end() && device->is_string())
        info.device = device->get<std::string>();
    return info;
}

}  // namespace

std::string RemoteServer::hash(const std::string& text) { return sha256HexOf(textBytes(text)); }

std::filesystem::path RemoteServer::codeFile() { return AppFolders::data() / codeFileName; }

std::string RemoteServer::newPairingCode() {
    // Uniform over 0…999999: redraw the few 32-bit values above the last whole million.
    std::uint32_t value = 0;
    constexpr std::uint32_t limit = 4'294'000'000u;  // a multiple of 1,000,000
    do {
        const auto bytes = secureRandomBytes(4);
        value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    } while (value >= limit);
    char code[8];
    std::snprintf(code, sizeof code, "%06u", value % 1'000'000u);
    const nlohmann::json record{{"hash", hash(code)}, {"expires", toUnixSeconds(clock().now()) + codeLifetime}};
    // The digest alone would let a local reader try all million codes: only the server's user reads it.
    writeFileAtomically(RemoteServer::codeFile(), record.dump(), 0600);
    return code;
}

RemoteServer::Tokens RemoteServer::tokens() {
    Tokens table;
    const auto bytes = UserDefaults::standard().data(tokensKey);
    if (!bytes) return table;
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [key, entry] : json.items())
        if (auto info = tokenInfoFromJSON(entry)) table.emplace(key, std::move(*info));
    return table;
}

void RemoteServer::save(const Tokens& table) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, info] : table) json[key] = tokenInfoJSON(info);
    const std::string text = json.dump();
    UserDefaults::standard().setData(tokensKey, UserDefaults::Bytes(text.begin(), text.end()));
}

std::optional<std::string> RemoteServer::authorize(const HTTPRequest& request) {
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end() || header->second.rfind("Bearer ", 0) != 0) return std::nullopt;
    const std::string token = trimmedPairingText(header->second.substr(7));
    if (token.size() != 64) return std::nullopt;
    auto table = tokens();
    const std::string key = hash(token);
    const auto entry = table.find(key);
    if (entry == table.end()) return std::nullopt;
    const double now = toReferenceSeconds(clock().now());
    if (now - entry->second.seen > 60) {
        entry->second.seen = now;
        save(table);
    }
    return key;
}

bool RemoteServer::isAdministrator(const TokenInfo& info) {
    return info.device && *info.device == QVDevice::id(DeviceKey::publicKey());
}

HTTPResponse RemoteServer::pair(const HTTPRequest& request) {
    auto* trust = RemoteServerState::trust();
    if (!trust) return HTTPResponse::error(503, "nicht bereit");
    const auto now = clock().now();
    const auto moment = clock().monotonicNow();
    const std::string caller = callerAddress(request);
    forgetOldPairingAttempts(moment);
    if (pairingCallerRefused(caller)) return HTTPResponse::error(429, "Zu viele Versuche – fünf Minuten warten");

    const auto nonce = request.headers.find(QVSignedRequest::nonceHeader);
    const std::string nonceText = nonce == request.headers.end() ? std::string{} : nonce->second;
    const bool challenge = !nonceText.empty() && trust->timeChallenges().isOpen(nonceText, caller);
    const std::string target = request.target.empty() ? request.path : request.target;
    const QVRequestGuard::Request signedRequest{request.method, target, request.headers, request.body,
                                               caller, std::nullopt, challenge};
    if (const auto reason = trust->guard().check(signedRequest)) {
        std::printf("Kopplung abgelehnt (%s) – %s\n", std::string(QVRequestGuard::rawValue(*reason)).c_str(),
                    caller.c_str());
        notePairingFailure(caller, moment, false);
        return denied(*reason);
    }
    const auto deviceHeader = request.headers.find(QVSignedRequest::deviceHeader);
    const std::optional<std::string> device =
        deviceHeader == request.headers.end() || deviceHeader->second.empty() ? std::nullopt
                                                                              : std::optional(deviceHeader->second);
    if (challenge) {
        if (!trust->timeChallenges().consume(nonceText, caller)) return denied(QVRequestGuard::Reason::replay);
    } else {
        trust->timeSource().tick();
    }

    auto body = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (!body.is_object()) body = nlohmann::json::object();
    const std::string code =
        body.contains("code") && body["code"].is_string() ? trimmedPairingText(body["code"].get<std::string>()) : "";
    const std::string name = pairingNameCut(
        body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : "Client", 80);

    auto cleaned = tokens();
    std::erase_if(cleaned, [&](const auto& entry) {
        const auto& info = entry.second;
        if (!device) return !info.device.has_value();
        return info.device == device || (!info.device && info.name == name);
    });

    if (!pairingCodeMatches(code, now)) {
        notePairingFailure(caller, moment, true);
        return HTTPResponse::error(401, "Code falsch oder abgelaufen");
    }
    std::error_code ignored;
    std::filesystem::remove(RemoteServer::codeFile(), ignored);  // every code pairs once
    const std::string token = hexText(secureRandomBytes(32));
    cleaned[hash(token)] = TokenInfo{name, toReferenceSeconds(now), toReferenceSeconds(now), device};
    save(cleaned);
    UserDefaults::standard().flush();
    noteServerEvent("Info", "Client gekoppelt: " + name + " (" + caller + ")");
    if (challenge) adoptClientTime(request, name);

    nlohmann::json answer{{"token", token}};
    if (body.contains("identityChallenge") && body["identityChallenge"].is_string() && !DeviceKey::trouble())
        if (auto proof = trust->identityProof(body["identityChallenge"].get<std::string>()))
            answer["identity"] = proof->json();
    return HTTPResponse::json(answer);
}

std::vector<nlohmann::json> RemoteServer::pairedClients() {
    const auto table = tokens();
    std::vector<std::pair<std::string, TokenInfo>> entries(table.begin(), table.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second.created < b.second.created; });
    std::vector<nlohmann::json> list;
    for (const auto& [key, info] : entries)
        list.push_back({{"id", key.substr(0, 12)},
                        {"name", info.name},
                        {"created", info.created + kReferenceDateUnixSeconds},
                        {"seen", info.seen + kReferenceDateUnixSeconds},
                        {"bound", info.device.has_value()}});
    return list;
}

std::optional<std::string> RemoteServer::unpair(const std::string& id) {
    if (id.size() != 12 ||
        !std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    auto table = tokens();
    const auto it = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first.starts_with(id); });
    if (it == table.end()) return std::nullopt;
    const std::string name = it->second.name;
    table.erase(it);
    save(table);
    return name;
}

HTTPResponse RemoteServer::identity(const HTTPRequest& request) {
    auto* trust = RemoteServerState::trust();
    if (!trust) return HTTPResponse::error(503, "nicht bereit");
    if (!trust->identityLimiter().allow(callerAddress(request), clock().monotonicNow()))
        return HTTPResponse::error(429, "Zu viele Anfragen – eine Minute warten");
    const auto query = request.query.find("challenge");
    const std::string challenge = query == request.query.end() ? std::string{} : query->second;
    if (!QVIdentity::validChallenge(challenge)) return HTTPResponse::error(400, "challenge: 64 Hex-Zeichen");
    const auto trouble = DeviceKey::trouble();
    const auto proof = trouble ? std::nullopt : trust->identityProof(challenge);
    if (!proof) return HTTPResponse::error(503, trouble.value_or("Geräteschlüssel nicht verfügbar"));
    return HTTPResponse::json(proof->json());  // nlohmann's object keeps its keys sorted
}

std::string RemoteServer::callerAddress(const HTTPRequest& request) { return WebAccess::clientIP(request); }

void RemoteServer::resetAttemptsForTests() { pairingAttempts() = {}; }

}  // namespace qv
