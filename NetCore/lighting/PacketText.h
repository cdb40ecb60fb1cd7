#pragma once
// Text fields of the lighting packets: names written into fixed-size, zero-padded fields and
// names read back from them. Shared by the Art-Net, DMX data and RDM codecs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::packettext {

// Length of the longest prefix of `text` of at most `maxBytes` bytes that does not end inside
// a UTF-8 character, so a cut name never carries half a character onto the wire.
std::size_t fittingPrefix(std::string_view text, std::size_t maxBytes);

// Writes `text` into `field`, cut by fittingPrefix to leave at least one zero byte at the end;
// the rest of the field is zero.
void writeName(std::span<std::uint8_t> field, std::string_view text);

// The bytes of `field` before its first zero byte (all of them when there is none), decoded as
// UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string readName(std::span<const std::uint8_t> field);

// Without leading and trailing spaces and tabs; line breaks stay.
std::string trimSpacesAndTabs(std::string_view text);

// Without leading and trailing tabs and Unicode space separators (U+0020, U+00A0, U+1680,
// U+2000 to U+200A, U+202F, U+205F, U+3000); line breaks stay. `text` is well-formed UTF-8.
std::string trimUnicodeBlanks(std::string_view text);

}  // namespace qv::packettext
