#pragma once
// The server side of pairing, as far as the server's own management needs it: the one pairing code
// a client may use (only its SHA-256 digest and expiry are stored, in "kopplung.json" of the data
// folder, mode 0600), and the table of paired clients' tokens ("client.tokens" in the settings,
// keyed by the SHA-256 of each token, so no token is ever stored).
//
//   const std::string code = RemoteServer::newPairingCode();   // "042917", valid 600 s
//   for (const auto& client : RemoteServer::pairedClients()) ...
//   RemoteServer::unpair("3f2a9c01b7de");                      // the removed client's name
//
// Main queue (the table is read from the settings on every use).
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class RemoteServer {
public:
    RemoteServer() = delete;

    static constexpr const char* tokensKey = "client.tokens";
    static constexpr const char* codeFileName = "kopplung.json";
    static constexpr double codeLifetime = 600;  // seconds

    struct TokenInfo {
        std::string name;
        double created = 0;  // seconds since 2001-01-01 UTC, as stored
        double seen = 0;
        std::optional<std::string> device;  // bound to the device that signed the pairing
        bool operator==(const TokenInfo&) const = default;
    };
    using Tokens = std::map<std::string, TokenInfo>;  // token digest -> client

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits.
    static std::string hash(const std::string& text);

    // Draws a uniform six-digit code (leading zeros kept), stores its digest and an expiry 600 s
    // ahead in "kopplung.json" (replacing any earlier code) and returns it. Throws FileError when
    // the file cannot be written; then no code is valid.
    static std::string newPairingCode();
    static std::filesystem::path codeFile();

    // The stored table; missing or unreadable data is an empty table. An entry that cannot be read
    // is left out.
    static Tokens tokens();
    static void save(const Tokens& tokens);

    // Each client, oldest first: {"id": first 12 digits of its digest, "name", "created" and "seen"
    // (seconds since 1970), "bound"}.
    static std::vector<nlohmann::json> pairedClients();

    // Removes the client whose digest begins with `id` (exactly 12 digits 0-9/a-f) and returns its
    // name; none for any other id or when no client matches.
    static std::optional<std::string> unpair(const std::string& id);
};

}  // namespace qv
