#pragma once
// A small client of the real test server program, of its own: a device key, the token once paired
// with the printed code, and signed writes; and the wait for the printed code.
//
//   TestServerProgram server;
//   SmallClient client(server);
//   ASSERT_TRUE(client.pair(waitForCode(server)));
//   auto frame = client.send("GET", "/api/v2/state?parts=meters:-", "");
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

#include "app/web/TestServerProgram.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVSignedRequest.h"
#include "core/identity/TrustText.h"

namespace qvtest {

// A client of its own: a device key, the token once paired, signed writes.
class SmallClient {
public:
    explicit SmallClient(const TestServerProgram& server) : server_(server) {}

    std::string token;

    ProgramAnswer send(const std::string& method, const std::string& target, const std::string& body,
                       const std::string& contentType = "application/json", double clockOffset = 0,
                       const std::optional<std::string>& nonce = std::nullopt) const {
        std::string head = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: " + contentType + "\r\n";
        const std::optional<std::string> bearer = token.empty() ? std::nullopt : std::optional(token);
        if (bearer) head += "Authorization: Bearer " + token + "\r\n";
        if (method != "GET") {
            const auto headers = qv::QVSignedRequest::headers(method, target, qv::textBytes(body), bearer, key_,
                                                              qv::clock().now() + qv::fromSeconds(clockOffset), nonce);
            for (const auto& [name, value] : *headers) head += name + ": " + value + "\r\n";
        }
        return server_.ask(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    bool pair(const std::string& code) {
        const auto answer = send("POST", "/api/v2/pair", nlohmann::json{{"code", code}, {"name", "Testpult"}}.dump());
        const auto reply = nlohmann::json::parse(answer.body, nullptr, false);
        if (answer.status != 200 || !reply.contains("token")) return false;
        token = reply["token"].get<std::string>();
        return true;
    }

private:
    const TestServerProgram& server_;
    qv::TrustBytes key_ = qv::Ed25519::newPrivateKey();
};

inline std::string printedCode(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, std::regex("Kopplungscode: ([0-9]{6})\n")) ? match[1].str() : std::string{};
}

// The code line follows the start of the listener: it may come a moment after the first answer.
inline std::string waitForCode(const TestServerProgram& server) {
    waitFor([&] { return !printedCode(server.output()).empty(); }, std::chrono::seconds(10));
    return printedCode(server.output());
}

}  // namespace qvtest
