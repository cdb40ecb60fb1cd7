#pragma once
// The identity proof: a peer proves that it holds a device key by signing a fresh challenge.
//
//   auto challenge = QVIdentity::newChallenge();                  // client
//   auto proof = QVIdentity::answer(challenge, DeviceKey::privateKey(), "server");   // peer
//   bool genuine = QVIdentity::verify(*proof, challenge, pinnedKeyText);             // client
//
// Signed text: "quorvantis-identity-v1" LF challenge LF device id. Peers answer at
// "/api/v2/identity?challenge=…"; the server limits how often one address may ask (Limiter).
#include "core/identity/TrustText.h"
#include "platform/Clock.h"

#include <deque>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <unordered_map>

namespace qv {

class QVIdentity {
public:
    QVIdentity() = delete;

    static constexpr const char* path = "/api/v2/identity";

    struct Proof {
        std::string device;
        std::string deviceKey;  // standard base64 of the 32-byte public key
        std::string sig;        // base64url, no "="
        std::optional<std::string> product;

        bool operator==(const Proof&) const = default;
        // "product" is always present, "" when there is none.
        nlohmann::json json() const;
        static std::optional<Proof> fromJSON(const nlohmann::json& value);
    };

    // 32 secure random bytes as 64 lower-case hex digits.
    static std::string newChallenge();
    static bool validChallenge(std::string_view challenge);
    static std::string message(std::string_view challenge, std::string_view device);
    static std::optional<Proof> answer(std::string_view challenge, std::span<const std::uint8_t> privateKey,
                                       const std::optional<std::string>& product);
    static bool verify(const Proof& proof, std::string_view challenge, const std::optional<std::string>& pinnedKey);
    // "abcd efgh" from the first eight characters; a shorter id unchanged.
    static std::string shortForm(std::string_view device);

    // How often one key (the caller's address) may ask within a window. Any thread.
    class Limiter {
    public:
        Limiter(std::size_t max, Clock::Duration window) : max_(max), window_(window) {}
        bool allow(const std::string& key, Clock::MonotonicTime now);

    private:
        std::mutex lock_;
        std::unordered_map<std::string, std::deque<Clock::MonotonicTime>> seen_;
        std::size_t max_;
        Clock::Duration window_;
    };
};

}  // namespace qv
