#include "NetCore/protocols/WireText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Ill-formed UTF-8 is replaced per maximal invalid subpart, as Unicode recommends.
TEST(WireTextDecodeUTF8, ReplacesIllFormedSequences) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"ASCII with NUL", {'a', 0x00, 'b'}, std::string("a\0b", 3)},
        {"two, three and four byte forms", {0xC3, 0xA4, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x8E, 0xA4},
         "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xA4"},
        {"lone continuation byte", {'a', 0x80, 'b'}, "a" + R + "b"},
        {"lead byte at the end", {'a', 0xC3}, "a" + R},
        {"truncated three byte form", {0xE2, 0x82, 'A'}, R + "A"},
        {"overlong two byte form", {0xC0, 0xAF}, R + R},
        {"overlong three byte form", {0xE0, 0x80, 0xAF}, R + R + R},
        {"surrogate", {0xED, 0xA0, 0x80}, R + R + R},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, R + R + R + R},
        {"largest code point", {0xF4, 0x8F, 0xBF, 0xBF}, "\xF4\x8F\xBF\xBF"},
        {"invalid lead bytes", {0xF5, 0xFF, 0xFE}, R + R + R},
        {"four byte form cut before its last byte", {0xF0, 0x9F, 0x8E}, R},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::wiretext::decodeUTF8(c.bytes), c.text) << c.what;
}

}  // namespace
