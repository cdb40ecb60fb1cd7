#pragma once
// The cryptography of Web Push: one payload encrypted for one browser subscription (RFC 8291 in the
// "aes128gcm" coding of RFC 8188, always one record of size 4096) and the VAPID Authorization
// header (RFC 8292) that names the sending application server. Stateless; any thread.
//
//   auto body = WebPushCrypto::encrypt(payload, p256dh, auth, P256Key::generate());
//   auto header = WebPushCrypto::vapidAuthorization(endpoint, vapidKey, "mailto:technik@example.org");
//   auto text = WebPushCrypto::base64url(bytes);       // no padding
#include "NetCore/webpush/P256Key.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A refused key or a failed cryptographic step; what() is a German sentence.
struct WebPushFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace WebPushCrypto {

using Bytes = std::vector<std::uint8_t>;

// Header block (salt, rs 4096, idlen 65, the server's public point) and the one sealed record of
// payload + 0x02. Throws WebPushFailure when `p256dh` is no uncompressed P-256 point or a step fails.
Bytes encrypt(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> p256dh,
              std::span<const std::uint8_t> auth, const P256Key& serverKey,
              std::optional<Bytes> salt = std::nullopt);

// "vapid t=<JWT>, k=<public key>" with exp = now + 12 h (qv::clock()). Throws WebPushFailure for an
// endpoint without scheme or host, or a failed signature.
std::string vapidAuthorization(const std::string& endpoint, const P256Key& key, const std::string& subject);

// The pieces of the token, for the header above and its tests.
std::optional<std::string> vapidAudience(const std::string& endpoint);  // scheme://host[:port]
std::string vapidClaims(const std::string& audience, std::int64_t expiry, const std::string& subject);
inline constexpr std::string_view vapidHeader = R"({"typ":"JWT","alg":"ES256"})";

std::string base64url(std::span<const std::uint8_t> bytes);
std::string base64url(std::string_view text);
// Padded or not; no value when the text is not base64 after the character mapping.
std::optional<Bytes> fromBase64url(std::string_view text);

}  // namespace WebPushCrypto
}  // namespace qv
