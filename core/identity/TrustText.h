#pragma once
// The text forms that keys, signatures and challenges travel in:
//
//   hexText(bytes)            two lower-case hex digits per byte, no separators
//   bytesFromHex("0a1B")      {0x0a, 0x1b}; a bad digit or a lone last digit gives no value
//   base64URLText(bytes)      standard base64 with "+" as "-", "/" as "_" and no "="
//   bytesFromBase64URL(text)  the reverse; missing "=" are added; anything else strict
//
// Hex text is refused as a whole when one digit is bad: reading it as 0 would turn a typing
// error in a key into a different, valid-looking key.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TrustBytes = std::vector<std::uint8_t>;

std::string hexText(std::span<const std::uint8_t> bytes);
std::optional<TrustBytes> bytesFromHex(std::string_view text);

std::string base64URLText(std::span<const std::uint8_t> bytes);
std::optional<TrustBytes> bytesFromBase64URL(std::string_view text);

// A text's bytes, for signing texts and hashing bodies.
inline std::span<const std::uint8_t> textBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256HexOf(std::span<const std::uint8_t> bytes);

}  // namespace qv
