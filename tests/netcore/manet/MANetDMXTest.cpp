// MANet::ma2DMX: the datagram header, the per-universe blocks and the channel trees inside them.
#include <gtest/gtest.h>

#include "NetCore/lighting/MANet.h"
#include "netcore/manet/MANetTestPackets.h"

namespace qv {
namespace {

using namespace manettest;
using Levels = std::vector<std::pair<int, std::uint8_t>>;
using Universes = std::vector<MANet::MA2Universe>;

// Header with bank and mask, then one length-prefixed block per entry of `blocks`.
Bytes dmxDatagram(std::uint8_t bank, std::uint32_t mask, const std::vector<Bytes>& blocks) {
    Bytes b(60, 0);
    b[4] = 1;  // not looked at
    b[7] = 0x08;
    b[55] = bank;
    put(b, 56, {static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
                static_cast<std::uint8_t>(mask >> 16), static_cast<std::uint8_t>(mask >> 24)});
    for (const auto& block : blocks) {
        b.push_back(static_cast<std::uint8_t>(block.size()));
        b.push_back(static_cast<std::uint8_t>(block.size() >> 8));
        b.insert(b.end(), block.begin(), block.end());
    }
    return b;
}

Levels range(int first, int last, std::uint8_t level) {
    Levels l;
    for (int c = first; c <= last; ++c) l.emplace_back(c, level);
    return l;
}

TEST(MANetDMX, ChannelTrees) {
    struct Case {
        const char* what;
        Bytes tree;
        std::optional<Levels> levels;  // nothing: malformed
    };
    Bytes lastGroup{0x01, 0x80, 0x80, 0xFF};
    for (std::uint8_t l = 1; l <= 8; ++l) lastGroup.push_back(l);
    Levels lastGroupLevels;
    for (int l = 0; l < 8; ++l) lastGroupLevels.emplace_back(505 + l, static_cast<std::uint8_t>(l + 1));
    const Case cases[] = {
        {"one level for a whole group", {0x01, 0x01, 0x01, 0x00, 0x7F}, range(1, 8, 0x7F)},
        {"single channels", {0x01, 0x01, 0x01, 0x05, 0x10, 0x20}, Levels{{1, 0x10}, {3, 0x20}}},
        {"group 7 of block 0", {0x01, 0x80, 0x01, 0x01, 0xFF}, Levels{{449, 0xFF}}},
        {"last eight channels", lastGroup, lastGroupLevels},
        {"depth first", {0x01, 0x03, 0x01, 0x01, 0xAA, 0x01, 0x01, 0xBB}, Levels{{1, 0xAA}, {65, 0xBB}}},
        {"channel 513 dropped", {0x02, 0x01, 0x01, 0x01, 0xFF}, Levels{}},
        {"higher block's group level consumed", {0x03, 0x01, 0x01, 0x00, 0x11, 0x01, 0x01, 0x00, 0x22},
         range(1, 8, 0x11)},
        {"no block", {0x00}, Levels{}},
        {"second level missing", {0x01, 0x01, 0x01, 0x03, 0x10}, std::nullopt},
        {"one byte too many", {0x01, 0x01, 0x01, 0x00, 0x7F, 0x00}, std::nullopt},
        {"group level missing", {0x01, 0x01, 0x01, 0x00}, std::nullopt},
        {"block mask missing", {0x01}, std::nullopt},
        {"empty tree", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = MANet::ma2DMX(dmxDatagram(0, 1, {c.tree}));
        if (!c.levels) {
            EXPECT_FALSE(result) << c.what;
            continue;
        }
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(*result, (Universes{{1, *c.levels}})) << c.what;
    }
}

TEST(MANetDMX, DatagramHeader) {
    const Bytes tree{0x01, 0x01, 0x01, 0x00, 0x7F};
    const Bytes good = dmxDatagram(0, 1, {tree});
    auto changed = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        Bytes datagram;
        bool decoded;
    };
    const Case cases[] = {
        {"valid", good, true},
        {"61 bytes", Bytes(good.begin(), good.begin() + 61), false},
        {"62 bytes, block cut", Bytes(good.begin(), good.begin() + 62), false},
        {"byte 6 not 0", changed(6, 1), false},
        {"byte 7 low bits not 8", changed(7, 0x09), false},
        {"byte 7 = 0x18", changed(7, 0x18), true},
        {"byte 52 not 0", changed(52, 1), false},
        {"byte 53 not 0", changed(53, 1), false},
        {"byte 54 not 0", changed(54, 1), false},
        {"bank 8", changed(55, 8), false},
        {"zero mask", dmxDatagram(0, 0, {tree}), false},
        {"device type byte ignored", changed(4, 0), true},
        {"block length beyond the datagram", changed(60, 6), false},
        {"block length 0xFFFF", changed(61, 0xFF), false},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::ma2DMX(c.datagram).has_value(), c.decoded) << c.what;
}

TEST(MANetDMX, UniverseNumbersFromBankAndMask) {
    const Bytes a{0x01, 0x01, 0x01, 0x01, 0x0A};
    const Bytes b{0x01, 0x01, 0x01, 0x02, 0x0B};
    struct Case {
        std::uint8_t bank;
        std::uint32_t mask;
        std::vector<int> universes;
    };
    const Case cases[] = {
        {2, 0b101, {65, 67}},
        {0, 0b11, {1, 2}},
        {7, 0x80000001u, {225, 256}},
        {1, 0x40000000u, {63}},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> blocks;
        for (std::size_t i = 0; i < c.universes.size(); ++i) blocks.push_back(i % 2 == 0 ? a : b);
        const auto result = MANet::ma2DMX(dmxDatagram(c.bank, c.mask, blocks));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->size(), c.universes.size());
        for (std::size_t i = 0; i < c.universes.size(); ++i) {
            EXPECT_EQ((*result)[i].universe, c.universes[i]);
            const Levels expected = i % 2 == 0 ? Levels{{1, 0x0A}} : Levels{{2, 0x0B}};
            EXPECT_EQ((*result)[i].values, expected);
        }
    }
}

// Decoding stops at the first bad block and keeps what came before.
TEST(MANetDMX, StopsAtTheFirstBadBlock) {
    const Bytes good{0x01, 0x01, 0x01, 0x01, 0x0A};
    const Bytes bad{0x01, 0x01, 0x01, 0x03, 0x10};

    Bytes secondTooLong = dmxDatagram(0, 0b11, {good, good});
    secondTooLong[60 + 2 + good.size()] = 0x20;  // second block claims 32 bytes
    auto result = MANet::ma2DMX(secondTooLong);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (Universes{{1, {{1, 0x0A}}}}));

    result = MANet::ma2DMX(dmxDatagram(0, 0b11, {good, bad}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 1u);

    EXPECT_FALSE(MANet::ma2DMX(dmxDatagram(0, 0b11, {bad, good}))) << "first block bad: nothing";

    // Mask bits without blocks behind them.
    result = MANet::ma2DMX(dmxDatagram(0, 0b111, {good}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 1u);
}

TEST(MANetDMX, EveryTruncationIsSafe) {
    Bytes full{0x01, 0xFF};
    for (int j = 0; j < 8; ++j) {
        full.push_back(0xFF);
        for (int k = 0; k < 8; ++k) {
            full.push_back(0xFF);
            for (int l = 0; l < 8; ++l) full.push_back(static_cast<std::uint8_t>(j * 8 + k));
        }
    }
    const Bytes datagram = dmxDatagram(0, 0b11, {full, {0x01, 0x01, 0x01, 0x00, 0x7F}});
    const auto whole = MANet::ma2DMX(datagram);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 2u);
    EXPECT_EQ((*whole)[0].values.size(), 512u);
    EXPECT_EQ((*whole)[0].values.back(), (std::pair<int, std::uint8_t>{512, 63}));
    for (std::size_t n = 0; n < datagram.size(); ++n) {
        const auto part = MANet::ma2DMX(std::span(datagram).first(n));
        const std::size_t firstEnd = 60 + 2 + full.size();
        EXPECT_EQ(part.has_value(), n >= firstEnd) << n;
        if (part) {
            EXPECT_EQ(part->size(), 1u) << n;
        }
    }
}

}  // namespace
}  // namespace qv
