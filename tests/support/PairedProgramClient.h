#pragma once
// A paired client of the real program running as a server: a device key of its own, the token once
// paired with a code that the test seeded into the program's data folder, and signed writes.
//
//   home.writeSettings(qvtest::webSettingsOnPort(port));
//   qvtest::seedPairingCode(home.root() / "data" / "Quorvantis", "482915");   // before the start
//   qvtest::PairedProgramClient client(port);
//   ASSERT_TRUE(client.pair("482915"));
//   auto [status, body] = client.post("/api/v2/action/net.clearEvents", "{}");
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "Quorvantis/remote/RemoteServer.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVSignedRequest.h"
#include "core/identity/TrustText.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "support/LoopbackConnect.h"

namespace qvtest {

// The program's settings for a web server on loopback at `port`, so that the test knows where to
// reach it, and the line the program prints once it serves there.
inline nlohmann::json webSettingsOnPort(std::uint16_t port) {
    const std::string web = nlohmann::json{{"enabled", true}, {"port", port}, {"allowLAN", false}}.dump();
    return {{"web.v1", {{"$data", qv::base64Encode(web)}}}};
}
inline std::string servingLine(std::uint16_t port) { return "Web-App: http://127.0.0.1:" + std::to_string(port) + "/\n"; }

// A pairing code as the server's own settings would hold it, valid for ten minutes.
inline void seedPairingCode(const std::filesystem::path& dataFolder, const std::string& code) {
    std::filesystem::create_directories(dataFolder);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::ofstream(dataFolder / qv::RemoteServer::codeFileName)
        << nlohmann::json{{"hash", qv::RemoteServer::hash(code)}, {"expires", now + 600}}.dump();
}

class PairedProgramClient {
public:
    explicit PairedProgramClient(std::uint16_t port) : port_(port) {}

    // The status and body of the answer (status 0 when no answer came).
    std::pair<int, std::string> post(const std::string& target, const std::string& body) const {
        using namespace std::chrono_literals;
        std::string head = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n";
        const std::optional<std::string> bearer = token_.empty() ? std::nullopt : std::optional(token_);
        if (bearer) head += "Authorization: Bearer " + token_ + "\r\n";
        const auto headers = qv::QVSignedRequest::headers("POST", target, qv::textBytes(body), bearer, key_, qv::clock().now());
        for (const auto& [name, value] : *headers) head += name + ": " + value + "\r\n";
        const std::string raw =
            exchangeFrom("127.0.0.1", port_, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 20s);
        const auto end = raw.find("\r\n\r\n");
        if (raw.size() < 12 || end == std::string::npos) return {0, raw};
        return {std::atoi(raw.c_str() + 9), raw.substr(end + 4)};
    }

    // A read with the token (reads are not signed).
    std::pair<int, std::string> get(const std::string& target) const {
        using namespace std::chrono_literals;
        std::string head = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n";
        if (!token_.empty()) head += "Authorization: Bearer " + token_ + "\r\n";
        const std::string raw = exchangeFrom("127.0.0.1", port_, head + "\r\n", 20s);
        const auto end = raw.find("\r\n\r\n");
        if (raw.size() < 12 || end == std::string::npos) return {0, raw};
        return {std::atoi(raw.c_str() + 9), raw.substr(end + 4)};
    }

    bool pair(const std::string& code) {
        const auto [status, body] = post("/api/v2/pair", nlohmann::json{{"code", code}, {"name", "Testpult"}}.dump());
        const auto reply = nlohmann::json::parse(body, nullptr, false);
        if (status != 200 || !reply.is_object() || !reply.contains("token") || !reply["token"].is_string()) return false;
        token_ = reply["token"].get<std::string>();
        return true;
    }

private:
    std::uint16_t port_;
    qv::TrustBytes key_ = qv::Ed25519::newPrivateKey();
    std::string token_;
};

}  // namespace qvtest
