#pragma once
// Base64 in the standard alphabet ("A-Z a-z 0-9 + /") with "=" padding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);

// Strict: the length must be a multiple of four, "=" may only close the text, and any other
// character (also white space) makes the whole text invalid: no value then.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace qv
