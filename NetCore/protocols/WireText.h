#pragma once
// Text renderings of raw protocol bytes shared by the network codecs: lossy UTF-8
// decoding of untrusted strings, dotted IPv4 addresses and hexadecimal byte lists.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::wiretext {

// Decodes bytes as UTF-8; every ill-formed sequence (its maximal valid prefix) becomes
// one U+FFFD replacement character, so received names never carry broken UTF-8 onwards.
std::string decodeUTF8(std::span<const std::uint8_t> bytes);

// Four bytes in decimal, first byte first, joined by dots.
std::string dottedIPv4(std::span<const std::uint8_t, 4> bytes);

// Each byte as two hexadecimal digits (lower or upper case), joined by `sep`.
std::string hexBytes(std::span<const std::uint8_t> bytes, std::string_view sep, bool upperCase);

// Big-endian integers; the caller has checked that the bytes are there.
inline std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace qv::wiretext
