#pragma once
// A server side of the client/server protocol in the test process: trust services attached, empty
// remote tables, and requests built as raw HTTP and parsed like the web server does, signed with a
// client's own device key where a test asks for it.
//
//   RemoteServerFixture: pair("Pult", key) -> token; call(request(...)) -> the route's answer
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/TrustServices.h"
#include "core/http/HTTPParser.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qvtest {

struct SignedAs {
    explicit SignedAs(qv::TrustBytes signingKey, double offset = 0, std::optional<std::string> givenNonce = std::nullopt)
        : key(std::move(signingKey)), clockOffset(offset), nonce(std::move(givenNonce)) {}
    qv::TrustBytes key;
    double clockOffset;               // seconds added to the client's time header
    std::optional<std::string> nonce;  // a given nonce instead of a fresh one
};

class RemoteServerFixture : public ::testing::Test {
protected:
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::TrustServices> trust;
    qv::TrustBytes clientKey = qv::Ed25519::newPrivateKey();

    RemoteServerFixture() {
        clearTables();
        qv::UserDefaults::standard().remove(qv::RemoteServer::tokensKey);
        trust = std::make_unique<qv::TrustServices>();
        qv::RemoteServer::attach(trust.get());
        qv::RemoteServer::resetAttemptsForTests();
    }
    ~RemoteServerFixture() override {
        qv::RemoteServer::attach(nullptr);
        clearTables();
        qv::UserDefaults::standard().remove(qv::RemoteServer::tokensKey);
    }
    static void clearTables() {
        qv::RemoteRegistry::mirrors().clear();
        qv::RemoteActions::handlers().clear();
        qv::RemoteConfig::appliers().clear();
        qv::RemoteConfig::preparers().clear();
    }

    // The request as the web server parses it; `headers` are whole header lines.
    static qv::HTTPRequest request(const std::string& method, const std::string& target, const std::string& body = {},
                                   const std::vector<std::string>& headers = {}, const std::string& peer = "127.0.0.1") {
        std::string raw = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n";
        for (const auto& line : headers) raw += line + "\r\n";
        raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        const auto parsed = qv::HTTPParser::parse(qv::textBytes(raw), peer);
        EXPECT_TRUE(parsed) << raw;
        return parsed.value_or(qv::HTTPRequest{});
    }
    // Bearer token and, with `as`, the signature headers of that key.
    static qv::HTTPRequest request(const std::string& method, const std::string& target, const std::string& body,
                                   const std::optional<std::string>& token, const std::optional<SignedAs>& as,
                                   std::vector<std::string> headers = {}, const std::string& peer = "127.0.0.1") {
        if (token) headers.push_back("Authorization: Bearer " + *token);
        if (as) {
            const auto now = qv::clock().now() + qv::fromSeconds(as->clockOffset);
            const auto signedHeaders =
                qv::QVSignedRequest::headers(method, target, qv::textBytes(body), token, as->key, now, as->nonce);
            EXPECT_TRUE(signedHeaders);
            if (signedHeaders)
                for (const auto& [name, value] : *signedHeaders) headers.push_back(name + ": " + value);
        }
        return request(method, target, body, headers, peer);
    }
    static qv::HTTPResponse call(const qv::HTTPRequest& r) { return qv::RemoteServer::route(r, qv::WebAPI::pathParts(r.path)); }
    static std::string text(const qv::HTTPResponse& response) { return {response.body.begin(), response.body.end()}; }
    static nlohmann::json parsed(const qv::HTTPResponse& response) {
        return nlohmann::json::parse(text(response), nullptr, false);
    }

    // A pairing with a fresh code, signed by `key`; the token, or "" when it failed.
    std::string pair(const std::string& name, const qv::TrustBytes& key, const std::string& peer = "127.0.0.1") {
        const std::string code = qv::RemoteServer::newPairingCode();
        const std::string body = nlohmann::json{{"code", code}, {"name", name}}.dump();
        const auto answer = call(request("POST", "/api/v2/pair", body, std::nullopt, SignedAs{key}, {}, peer));
        const auto reply = parsed(answer);
        return answer.status == 200 && reply.contains("token") ? reply["token"].get<std::string>() : std::string{};
    }
};

}  // namespace qvtest
