// The Art-Net packets the program sends itself: exact layouts, lenient arguments, and a reply
// that reads back through the parser.
#include "NetCore/lighting/ArtNet.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes mac{0x00, 0x1A, 0x2B, 0x0A, 0x0B, 0xFF};
const std::vector<int> fourUniverses{4, 5, 6, 7};

Bytes reply(std::string_view ip = "10.0.0.31", const Bytes& m = mac, std::string_view shortName = "LX 1-3",
            std::string_view longName = "Luminex LumiNode 12 RM", const std::vector<int>& universes = fourUniverses,
            int bindIndex = 2) {
    return ArtNet::pollReplyPacket(ip, m, shortName, longName, 1, 2, universes, bindIndex);
}

Bytes slice(const Bytes& b, std::size_t offset, std::size_t size) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                 b.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(ArtNetBuild, PollIsFixed) {
    const Bytes expected{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0x00, 0x0E, 0x02, 0x00};
    EXPECT_EQ(ArtNet::pollPacket(), expected);
}

TEST(ArtNetBuild, PollReplyLayout) {
    const Bytes b = reply();
    ASSERT_EQ(b.size(), 239u);
    struct Field {
        std::size_t offset;
        Bytes bytes;
    };
    const std::vector<Field> fields = {
        {0, {'A', 'r', 't', '-', 'N', 'e', 't', 0}},
        {8, {0x00, 0x21}},
        {10, {10, 0, 0, 31}},
        {14, {0x36, 0x19}},
        {16, {0x00, 0x01}},
        {18, {0x01, 0x02}},
        {20, {0x00, 0xFF}},
        {22, {0x00, 0xD0}},
        {24, {0xF0, 0x7F}},
        {26, {'L', 'X', ' ', '1', '-', '3', 0}},
        {108, {'#', '0', '0', '0', '1', ' ', '[', '0', '0', '0', '0', ']', ' ',
               'Q', 'u', 'o', 'r', 'v', 'a', 'n', 't', 'i', 's', ' ', 'o', 'k', 0}},
        {172, {0x00, 0x04}},
        {174, {0x80, 0x80, 0x80, 0x80}},
        {178, {0, 0, 0, 0}},
        {182, {0x80, 0x80, 0x80, 0x80}},
        {186, {0, 0, 0, 0}},
        {190, {4, 5, 6, 7}},
        {200, {0x06}},
        {201, mac},
        {207, {10, 0, 0, 31}},
        {211, {0x02, 0x08}},
    };
    for (const auto& f : fields) EXPECT_EQ(slice(b, f.offset, f.bytes.size()), f.bytes) << "offset " << f.offset;
    EXPECT_EQ(slice(b, 213, 26), Bytes(26, 0));
}

TEST(ArtNetBuild, PollReplyAcceptsAnyInput) {
    // Six universes: four ports, only the low four bits of each.
    const Bytes six = reply("10.0.0.31", mac, "a", "b", {0x11, 0x12, 0x13, 0x14, 0x15, 0x16});
    EXPECT_EQ(six[173], 4);
    EXPECT_EQ(slice(six, 174, 4), Bytes(4, 0x80));
    EXPECT_EQ(slice(six, 190, 4), (Bytes{1, 2, 3, 4}));

    const Bytes none = reply("10.0.0.31", mac, "a", "b", {});
    EXPECT_EQ(none[173], 0);
    EXPECT_EQ(slice(none, 174, 4), Bytes(4, 0));

    EXPECT_EQ(slice(reply("10.0.0.31", Bytes{1, 2, 3, 4, 5}), 201, 6), Bytes(6, 0));
    EXPECT_EQ(slice(reply("10.0.0.31", Bytes(7, 1)), 201, 6), Bytes(6, 0));

    struct Clamp {
        int bindIndex;
        std::uint8_t written;
    };
    for (const auto& c : {Clamp{-1, 0}, Clamp{0, 0}, Clamp{255, 255}, Clamp{300, 255}})
        EXPECT_EQ(reply("1.2.3.4", mac, "a", "b", fourUniverses, c.bindIndex)[211], c.written) << c.bindIndex;

    // Net and Sub-Net keep only their bits.
    const Bytes masked = ArtNet::pollReplyPacket("", mac, "a", "b", 0xFF, 0xFF, fourUniverses, 1);
    EXPECT_EQ(masked[18], 0x7F);
    EXPECT_EQ(masked[19], 0x0F);
}

TEST(ArtNetBuild, PollReplyAddressText) {
    struct Case {
        std::string ip;
        Bytes written;  // at offsets 10 and 207
    };
    const std::vector<Case> cases = {
        {"10.0.0.31", {10, 0, 0, 31}},
        {"192.168.001.255", {192, 168, 1, 255}},
        {"10..0.0.31.", {10, 0, 0, 31}},  // empty segments are dropped
        {"10.0.x.0.31", {10, 0, 0, 31}},  // segments that are no number are dropped
        {"10.0.0", {0, 0, 0, 0}},
        {"10.0.0.256", {0, 0, 0, 0}},
        {"1.2.3.4.5", {0, 0, 0, 0}},
        {"-1.2.3.4", {0, 0, 0, 0}},
        {" 10.0.0.1", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes b = reply(c.ip);
        EXPECT_EQ(slice(b, 10, 4), c.written) << c.ip;
        EXPECT_EQ(slice(b, 207, 4), c.written) << c.ip;
    }
}

TEST(ArtNetBuild, PollReplyNamesAreCutAtCharacterBoundaries) {
    struct Case {
        std::string name;
        std::size_t offset;
        std::size_t field;
        std::string written;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::string umlauts = "ÄÄÄÄÄÄÄÄÄ";            // 18 bytes
    const std::string euro = std::string(15, 'e') + "€";  // 18 bytes, the sign from 15 to 17
    const std::string longUmlauts = std::string(62, 'a') + "ü";
    const std::string emoji = std::string(60, 'a') + "🎭";  // four bytes from 60 to 63
    const std::vector<Case> cases = {
        {twenty, 26, 18, twenty.substr(0, 17)},
        {umlauts, 26, 18, "ÄÄÄÄÄÄÄÄ"},
        {euro, 26, 18, std::string(15, 'e')},
        {std::string(14, 'e') + "€", 26, 18, std::string(14, 'e') + "€"},  // exactly 17 bytes
        {longUmlauts, 44, 64, std::string(62, 'a')},
        {emoji, 44, 64, std::string(60, 'a')},
    };
    for (const auto& c : cases) {
        const bool isShort = c.offset == 26;
        const Bytes b = reply("1.2.3.4", mac, isShort ? c.name : "x", isShort ? "x" : c.name);
        Bytes expected(c.written.begin(), c.written.end());
        expected.resize(c.field, 0);
        EXPECT_EQ(slice(b, c.offset, c.field), expected) << c.name;
    }
}

TEST(ArtNetBuild, PollReplyReadsBack) {
    const auto packet = ArtNet::parse(reply());
    ASSERT_TRUE(packet);
    const auto* r = std::get_if<ArtNet::PollReply>(&*packet);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ip, "10.0.0.31");
    EXPECT_EQ(r->shortName, "LX 1-3");
    EXPECT_EQ(r->longName, "Luminex LumiNode 12 RM");
    EXPECT_EQ(r->nodeReport, "#0001 [0000] Quorvantis ok");
    EXPECT_EQ(r->mac, "00:1A:2B:0A:0B:FF");
    EXPECT_EQ(r->firmware, 1);
    EXPECT_EQ(r->oem, 255);
    EXPECT_EQ(r->estaCode, 0x7FF0);
    EXPECT_EQ(r->bindIndex, 2);
    ASSERT_EQ(r->ports.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const ArtNet::PortInfo expected{0x0120 | fourUniverses[i], true, true, static_cast<int>(5 + i),
                                        false, false, false};
        EXPECT_EQ(r->ports[i], expected) << i;
    }
}

TEST(ArtNetBuild, TodRequest) {
    const Bytes b = ArtNet::todRequest(0x1234);
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(slice(b, 8, 4), (Bytes{0x00, 0x80, 0x00, 0x0E}));
    EXPECT_EQ(slice(b, 12, 9), Bytes(9, 0));
    EXPECT_EQ(slice(b, 21, 4), (Bytes{0x12, 0x00, 0x01, 0x34}));
    EXPECT_EQ(slice(b, 25, 31), Bytes(31, 0));
    EXPECT_EQ(ArtNet::todRequest(0xFFFF)[21], 0x7F);  // Net has seven bits
}

TEST(ArtNetBuild, RdmCarriesTheMessageUnchanged) {
    const Bytes message{0x01, 0x18, 0xAA, 0xBB, 0xCC};
    const Bytes b = ArtNet::rdmPacket(0x0234, message);
    ASSERT_EQ(b.size(), 24u + message.size());
    EXPECT_EQ(slice(b, 8, 6), (Bytes{0x00, 0x83, 0x00, 0x0E, 0x01, 0x00}));
    EXPECT_EQ(slice(b, 14, 7), Bytes(7, 0));
    EXPECT_EQ(slice(b, 21, 3), (Bytes{0x02, 0x00, 0x34}));
    EXPECT_EQ(slice(b, 24, message.size()), message);
    EXPECT_EQ(ArtNet::rdmPacket(1, {}).size(), 24u);
}

TEST(ArtNetText, Label) {
    struct Case {
        int universe;
        const char* text;
    };
    for (const auto& c : {Case{0, "0:0:0"}, Case{0x123, "1:2:3"}, Case{32767, "127:15:15"}, Case{0x8001, "128:0:1"},
                          Case{-1, "-1:15:15"}})
        EXPECT_EQ(ArtNet::label(c.universe), c.text) << c.universe;
}

TEST(ArtNetText, TimeCode) {
    EXPECT_EQ((ArtNet::TimeCode{1, 2, 3, 4, 0}.text()), "01:02:03:04");
    EXPECT_EQ((ArtNet::TimeCode{23, 59, 59, 29, 3}.text()), "23:59:59:29");
    struct Case {
        int type;
        const char* label;
    };
    for (const auto& c : {Case{-1, "24 fps (Film)"}, Case{0, "24 fps (Film)"}, Case{1, "25 fps (EBU)"},
                          Case{2, "29,97 fps (DF)"}, Case{3, "30 fps (SMPTE)"}, Case{7, "30 fps (SMPTE)"}})
        EXPECT_EQ((ArtNet::TimeCode{0, 0, 0, 0, c.type}.fpsLabel()), c.label) << c.type;
}

}  // namespace
}  // namespace qv
