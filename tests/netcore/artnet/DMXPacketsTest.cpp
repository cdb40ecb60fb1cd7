// The DMX data packets of the test output and the simulator: full universes in exact layouts,
// read back by our own parsers.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/lighting/SACN.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes slice(const Bytes& b, std::size_t offset, std::size_t size) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                 b.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

Bytes ramp(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

Bytes cid16() {
    Bytes c(16);
    for (std::size_t i = 0; i < 16; ++i) c[i] = static_cast<std::uint8_t>(0xA0 + i);
    return c;
}

Bytes sacn(const Bytes& data = {}, const Bytes& cid = cid16(), const std::string& name = "Quorvantis",
           bool terminated = false, int universe = 1) {
    return DMXPackets::sacn(universe, 42, data, cid, name, 100, terminated);
}

TEST(DMXPackets, LevelsAreAlwaysAFullUniverse) {
    struct Case {
        std::size_t given;
        std::size_t kept;
    };
    for (const auto& c : {Case{0, 0}, Case{1, 1}, Case{100, 100}, Case{512, 512}, Case{600, 512}}) {
        const Bytes data = ramp(c.given);
        Bytes expected(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.kept));
        expected.resize(512, 0);
        const Bytes art = DMXPackets::artDmx(1, 0, data);
        const Bytes acn = sacn(data);
        ASSERT_EQ(art.size(), 530u);
        ASSERT_EQ(acn.size(), 638u);
        EXPECT_EQ(slice(art, 18, 512), expected) << c.given;
        EXPECT_EQ(slice(acn, 126, 512), expected) << c.given;
    }
}

TEST(DMXPackets, ArtDmxLayout) {
    const Bytes b = DMXPackets::artDmx(0x1234, 200, {});
    EXPECT_EQ(slice(b, 0, 18), (Bytes{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0x00, 0x0E, 200, 0, 0x34,
                                      0x12, 0x02, 0x00}));
    struct Case {
        int universe;
        std::uint8_t subUni;
        std::uint8_t net;
    };
    for (const auto& c : {Case{0, 0, 0}, Case{0x1234, 0x34, 0x12}, Case{0x7FFF, 0xFF, 0x7F}, Case{0x8001, 0x01, 0x00}}) {
        const Bytes p = DMXPackets::artDmx(c.universe, 0, {});
        EXPECT_EQ(p[14], c.subUni) << c.universe;
        EXPECT_EQ(p[15], c.net) << c.universe;
    }
}

TEST(DMXPackets, SacnLayout) {
    const Bytes b = sacn(ramp(3), cid16(), "Quorvantis", false, 0x0102);
    const Bytes root{0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0,
                     0x72, 0x6E, 0x00, 0x00, 0x00, 0x04};
    EXPECT_EQ(slice(b, 0, 22), root);
    EXPECT_EQ(slice(b, 22, 16), cid16());
    EXPECT_EQ(slice(b, 38, 6), (Bytes{0x72, 0x58, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(slice(b, 44, 11), (Bytes{'Q', 'u', 'o', 'r', 'v', 'a', 'n', 't', 'i', 's', 0}));
    EXPECT_EQ(slice(b, 108, 18), (Bytes{100, 0x00, 0x00, 42, 0x00, 0x01, 0x02, 0x72, 0x0B, 0x02, 0xA1, 0x00, 0x00,
                                        0x00, 0x01, 0x02, 0x01, 0x00}));
    EXPECT_EQ(sacn({}, cid16(), "x", true)[112], 0x40);
    EXPECT_EQ(slice(sacn({}, cid16(), "x", false, 1), 113, 2), (Bytes{0x00, 0x01}));
    EXPECT_EQ(slice(sacn({}, cid16(), "x", false, 0x1FFFF), 113, 2), (Bytes{0xFF, 0xFF}));
    // The priority goes out unchanged, also outside the E1.31 range.
    EXPECT_EQ(DMXPackets::sacn(1, 0, {}, cid16(), "x", 255, false)[108], 255);
}

TEST(DMXPackets, SacnCidFillsFromTheFront) {
    const Bytes twenty = [] {
        Bytes c(20);
        for (std::size_t i = 0; i < 20; ++i) c[i] = static_cast<std::uint8_t>(i + 1);
        return c;
    }();
    const Bytes eight(twenty.begin(), twenty.begin() + 8);
    EXPECT_EQ(slice(sacn({}, twenty), 22, 16), Bytes(twenty.begin(), twenty.begin() + 16));
    Bytes eightExpected = eight;
    eightExpected.resize(16, 0);
    const Bytes b = sacn({}, eight);
    EXPECT_EQ(b.size(), 638u);
    EXPECT_EQ(slice(b, 22, 16), eightExpected);
    EXPECT_EQ(slice(b, 38, 2), (Bytes{0x72, 0x58}));
}

TEST(DMXPackets, SacnSourceNameIsCutAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {std::string(70, 'n'), std::string(63, 'n')},
        {std::string(62, 'n') + "ß", std::string(62, 'n')},  // the ß would take bytes 62 and 63
        {std::string(61, 'n') + "ß", std::string(61, 'n') + "ß"},
        {std::string(61, 'n') + "€", std::string(61, 'n')},
    };
    for (const auto& c : cases) {
        Bytes expected(c.sent.begin(), c.sent.end());
        expected.resize(64, 0);
        EXPECT_EQ(slice(sacn({}, cid16(), c.name), 44, 64), expected) << c.name;
    }
}

TEST(DMXPackets, ArtDmxReadsBack) {
    const auto p = ArtNet::parse(DMXPackets::artDmx(0x0123, 9, ramp(600)));
    ASSERT_TRUE(p);
    const auto& d = std::get<ArtNet::DmxInfo>(*p);
    EXPECT_EQ(d.universe, 0x0123);
    EXPECT_EQ(d.sequence, 9);
    EXPECT_EQ(d.length, 512);
    EXPECT_EQ(d.data, ramp(512));
}

TEST(DMXPackets, SacnReadsBack) {
    const Bytes c{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    for (const bool terminated : {false, true}) {
        const auto p = SACN::parse(DMXPackets::sacn(7, 99, ramp(300), c, "Prüfsender", 150, terminated));
        ASSERT_TRUE(p);
        const auto* d = std::get_if<SACN::DataPacket>(&*p);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->universe, 7);
        EXPECT_EQ(d->priority, 150);
        EXPECT_EQ(d->sequence, 99);
        EXPECT_EQ(d->terminated, terminated);
        EXPECT_FALSE(d->previewData);
        EXPECT_EQ(d->sourceName, "Prüfsender");
        EXPECT_EQ(d->cid, "000102030405060708090a0b0c0d0e0f");
        EXPECT_EQ(d->startCode, 0);
        EXPECT_EQ(d->slots, 512);
        Bytes expected = ramp(300);
        expected.resize(512, 0);
        EXPECT_EQ(d->values, expected);
    }
}

}  // namespace
}  // namespace qv
