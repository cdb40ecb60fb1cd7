#pragma once
// Signed requests: a request that writes to a server, pairs with it or sets its clock carries its
// sender's time, a one-time nonce and an Ed25519 signature over a canonical text, plus the
// sender's device id and public key so that the server can check who signed.
//
//   auto signedHeaders = QVSignedRequest::headers("POST", "/api/v2/action?x=1", body, token,
//                                                 DeviceKey::privateKey(), clock().now());
//   for (auto& [name, value] : *signedHeaders) request.setHeader(name, value);
//   request.setHeader("authorization", "Bearer " + token);   // the caller's own header
//
// Canonical text (six lines joined by LF, none after the last): METHOD, path with query exactly as
// in the request line, time, nonce, SHA-256 hex of the body, SHA-256 hex of the bearer token or
// an empty line. Pure functions; any thread.
#include "core/identity/TrustText.h"
#include "platform/Clock.h"

#include <map>

namespace qv {

class QVSignedRequest {
public:
    QVSignedRequest() = delete;

    using Headers = std::map<std::string, std::string>;  // names in lower case

    static constexpr const char* timeHeader = "x-qv-time";
    static constexpr const char* nonceHeader = "x-qv-nonce";
    static constexpr const char* sigHeader = "x-qv-sig";
    // The signer's identity: its device id and its public key as standard base64.
    static constexpr const char* deviceHeader = "x-qv-device";
    static constexpr const char* keyHeader = "x-qv-key";

    static constexpr int maxSkew = 120;         // seconds between the time header and the server's clock
    static constexpr int nonceLifetime = 600;   // seconds a server remembers a nonce

    static std::string canonical(std::string_view method, std::string_view pathAndQuery, std::string_view time,
                                 std::string_view nonce, std::span<const std::uint8_t> body,
                                 const std::optional<std::string>& bearer);

    // The five headers (time, nonce, signature, device, key); no value when the private-key bytes
    // form no key. Without a given nonce a new one is drawn.
    static std::optional<Headers> headers(std::string_view method, std::string_view pathAndQuery,
                                          std::span<const std::uint8_t> body, const std::optional<std::string>& bearer,
                                          std::span<const std::uint8_t> privateKey, Clock::WallTime now,
                                          const std::optional<std::string>& nonce = std::nullopt);

    // Whole seconds since 1970, the fraction cut off.
    static std::string timeText(Clock::WallTime now);
    // 16 secure random bytes as 32 lower-case hex digits.
    static std::string newNonce();

    // The token of an "authorization" header "Bearer <token>" (spaces and tabs around it trimmed).
    static std::optional<std::string> bearer(const Headers& headers);

    // The user's text for a server's refusal code word; none for any other word.
    static std::optional<std::string> deniedText(std::string_view code);
};

}  // namespace qv
