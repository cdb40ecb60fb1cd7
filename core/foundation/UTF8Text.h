#pragma once
// Text received from outside (HTTP heads, meter web pages) as valid UTF-8, so that it can go into
// JSON and views unchanged.
#include <string>
#include <string_view>

namespace qv {

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD, one per byte that starts no
// valid sequence.
std::string repairedUTF8(std::string_view bytes);

// The number of characters (code points) of a UTF-8 text: bytes that continue no sequence count.
std::size_t utf8Length(std::string_view text);

// The first `count` characters (code points) of a UTF-8 text.
std::string utf8Prefix(std::string_view text, std::size_t count);

}  // namespace qv
