#pragma once
// The server side of the client/server protocol: every request under "/api/v2/" of a program that
// is not a client. Clients pair by code and get a bearer token; with it they greet ("hello"), poll
// the framed state parts ("state"), write synchronized settings ("config/<key>"), run named
// actions ("action/<name>") and list or remove tokens ("tokens"). Every request with a token that
// is not a GET must also be a signed request of the device the token is bound to; "time" is the
// clock exchange, "identity" the server's proof of its device key.
//
//   RemoteServer::attach(&trust);                            // at start, not as a client
//   auto code = RemoteServer::newPairingCode();             // shown to the user, valid 600 s
//   HTTPResponse answer = RemoteServer::route(request, WebAPI::pathParts(request.path));
//
// Stored: the token table "client.tokens" in the settings (only SHA-256 digests of tokens), the
// pairing code's digest "kopplung.json" (mode 0600) in the data folder. Attempt counters live in
// memory. `route` may be called from any thread (the web server's workers); everything it does
// runs on the main queue. The other functions are main queue only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/identity/QVRequestGuard.h"
#include "platform/Clock.h"

namespace qv {

struct HTTPRequest;
struct HTTPResponse;
class TrustServices;

class RemoteServer {
public:
    RemoteServer() = delete;

    // The trust services the routes use; null detaches (the routes then answer 503).
    static void attach(TrustServices* trust);

    // ---- routes ----
    static HTTPResponse route(const HTTPRequest& request, const std::vector<std::string>& parts);
    static nlohmann::json hello();
    static HTTPResponse state(const HTTPRequest& request);
    static HTTPResponse putConfig(const std::string& key, const std::vector<std::uint8_t>& body);
    // A client that shows notices itself says so in its state requests ("x-quorvantis-notices: 1");
    // the web push feature, which skips such clients, installs this to hear of them (at its start).
    // Called on the main queue with the caller's address.
    using NoticeClientSeen = std::function<void(const std::string& address, Clock::WallTime now)>;
    static void setNoticeClientSeen(NoticeClientSeen handler);
    static constexpr const char* notPaired = "Nicht gekoppelt – auf dem Server: sudo quorvantis --pair";
    // Longest wait for an action handler's answer before the request is answered with an error.
    static constexpr int actionWaitSeconds = 120;

    // ---- pairing, tokens, identity ----
    struct TokenInfo {
        std::string name;
        double created = 0;  // seconds since 2001-01-01 UTC, as stored
        double seen = 0;     // the last authorized request, refreshed at most once a minute
        std::optional<std::string> device;  // the signing device of the pairing: a bound token
        bool operator==(const TokenInfo&) const = default;
    };
    using Tokens = std::map<std::string, TokenInfo>;  // token key (digest) -> client
    static constexpr const char* tokensKey = "client.tokens";
    static constexpr const char* codeFileName = "kopplung.json";
    static constexpr double codeLifetime = 600;  // seconds

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits.
    static std::string hash(const std::string& text);
    // A new six-digit code; its digest and expiry replace "kopplung.json" (mode 0600). Throws
    // FileError when the file cannot be written; then no code is valid.
    static std::string newPairingCode();
    static std::filesystem::path codeFile();
    static HTTPResponse pair(const HTTPRequest& request);
    // The caller's token key, or none.
    static std::optional<std::string> authorize(const HTTPRequest& request);
    // Missing or unreadable data is an empty table; an entry without a name is left out.
    static Tokens tokens();
    static void save(const Tokens& table);
    // Oldest first: {"id", "name", "created" and "seen" (seconds since 1970), "bound"}.
    static std::vector<nlohmann::json> pairedClients();
    static std::optional<std::string> unpair(const std::string& id);
    static HTTPResponse identity(const HTTPRequest& request);
    // The administrator's token is bound to this server's own device key: only whoever holds that
    // key (the server itself) pairs as administrator.
    static bool isAdministrator(const TokenInfo& info);

    // ---- write guard and clock ----
    static std::optional<QVRequestGuard::Reason> writeDenial(const HTTPRequest& request);
    static HTTPResponse denied(QVRequestGuard::Reason reason);
    static HTTPResponse timeRoute(const HTTPRequest& request);
    static bool adoptClientTime(const HTTPRequest& request, const std::string& name);

    // The caller's address: the peer, or a trusted proxy's last "x-forwarded-for" entry (WebAccess::clientIP).
    static std::string callerAddress(const HTTPRequest& request);
    // Forgets the pairing attempts counted so far (tests).
    static void resetAttemptsForTests();
};

}  // namespace qv
