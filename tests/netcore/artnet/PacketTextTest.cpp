// Names in fixed packet fields: cut only between characters, read back up to the first zero.
#include "NetCore/lighting/PacketText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(PacketText, FittingPrefixNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t max;
        std::size_t fits;
    };
    const std::vector<Case> cases = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"abcd", 3, 3},
        {"aä", 2, 1},         // ä is two bytes
        {"aä", 3, 3},
        {"a€", 2, 1},         // € is three bytes
        {"a€", 3, 1},
        {"a€b", 4, 4},
        {"a🎭", 4, 1},        // four bytes
        {"a🎭", 5, 5},
        {"ä", 1, 0},
        {"äää", 0, 0},
        {"a\x80\x80\x80\x80x", 3, 3},  // stray continuation bytes are no character to protect
        {"ab\xC3", 2, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(packettext::fittingPrefix(c.text, c.max), c.fits) << c.text << " " << c.max;
}

TEST(PacketText, WriteAndReadName) {
    std::vector<std::uint8_t> field(6, 0xEE);
    packettext::writeName(field, "Köln-Süd");
    EXPECT_EQ(field, (std::vector<std::uint8_t>{'K', 0xC3, 0xB6, 'l', 'n', 0}));
    EXPECT_EQ(packettext::readName(field), "Köln");
    packettext::writeName(field, "");
    EXPECT_EQ(field, std::vector<std::uint8_t>(6, 0));
    const std::vector<std::uint8_t> full{'a', 'b', 'c'};
    EXPECT_EQ(packettext::readName(full), "abc");
}

TEST(PacketText, Trimming) {
    EXPECT_EQ(packettext::trimSpacesAndTabs(" \t a b \t"), "a b");
    EXPECT_EQ(packettext::trimSpacesAndTabs("\na\r\n"), "\na\r\n");
    EXPECT_EQ(packettext::trimSpacesAndTabs(" \t "), "");
    EXPECT_EQ(packettext::trimUnicodeBlanks("\xE2\x80\x8A" "a\xE2\x80\x8B"), "a\xE2\x80\x8B");  // hair space goes, zero width stays
    EXPECT_EQ(packettext::trimUnicodeBlanks("\xE1\x9A\x80x\xE2\x81\x9F\xE2\x80\xAF"), "x");
    EXPECT_EQ(packettext::trimUnicodeBlanks("\xC2\xA0\t"), "");
}

}  // namespace
}  // namespace qv
