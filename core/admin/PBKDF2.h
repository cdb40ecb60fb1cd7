#pragma once
// PBKDF2 of RFC 8018 with HMAC-SHA256 (OpenSSL; it keys the inner and outer states once per
// derivation). The password's bytes are used as given: no trimming, no normalisation.
//
//   auto key = PBKDF2::sha256(passwordBytes, salt, 600000, 32);
#include <cstdint>
#include <span>
#include <vector>

namespace qv::PBKDF2 {

// iterations and length must be at least 1; anything else gives no bytes.
std::vector<std::uint8_t> sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                 int iterations, std::size_t length);

}  // namespace qv::PBKDF2
