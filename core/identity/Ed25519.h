#pragma once
// Ed25519 signing keys as 32 raw bytes (private seed and public key) and 64-byte signatures,
// on OpenSSL. Stateless; any thread.
//
//   auto secret = Ed25519::newPrivateKey();
//   auto pub = Ed25519::publicKey(secret);              // no value: the bytes are no key
//   auto sig = Ed25519::sign(secret, textBytes("hallo"));
//   bool ok = Ed25519::verify(*pub, textBytes("hallo"), *sig);
#include "core/identity/TrustText.h"

#include <optional>

namespace qv {

class Ed25519 {
public:
    Ed25519() = delete;

    static constexpr std::size_t keySize = 32;
    static constexpr std::size_t signatureSize = 64;

    // 32 bytes from the system's secure random source.
    static TrustBytes newPrivateKey();
    // The public half; no value when the bytes are not 32 long.
    static std::optional<TrustBytes> publicKey(std::span<const std::uint8_t> privateKey);
    // No value when the bytes form no key.
    static std::optional<TrustBytes> sign(std::span<const std::uint8_t> privateKey, std::span<const std::uint8_t> message);
    // False also when the key or signature bytes are of the wrong length or form no key.
    static bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                       std::span<const std::uint8_t> signature);
    // Whether the bytes form a public key.
    static bool isPublicKey(std::span<const std::uint8_t> publicKey);
};

// `count` bytes from the system's secure random source (RAND_bytes).
TrustBytes secureRandomBytes(std::size_t count);

}  // namespace qv
