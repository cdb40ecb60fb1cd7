// SACN::parse: the three packet kinds, the bounds of every read and the rejected datagrams.
#include <gtest/gtest.h>

#include <numeric>

#include "NetCore/lighting/SACN.h"
#include "netcore/sacn/SACNTestPackets.h"

namespace qv {
namespace {

using namespace sacntest;

// Slot values 1, 2, 3, ... so that a shifted or mis-sized copy shows.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), std::uint8_t{1});
    return b;
}

Bytes fullDataPacket() {
    DataFields f;
    f.slots = pattern(512);
    return dataPacket(f);
}

Bytes resized(Bytes b, std::size_t n) {
    b.resize(n, 0xEE);
    return b;
}

Bytes withByte(Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
}

Bytes with32(Bytes b, std::size_t at, std::uint32_t v) {
    put32(b, at, v);
    return b;
}

// By value: the parse result is a temporary.
SACN::DataPacket asData(const std::optional<SACN::Packet>& p) {
    if (!p || !std::holds_alternative<SACN::DataPacket>(*p)) {
        ADD_FAILURE() << "no data packet";
        return {};
    }
    return std::get<SACN::DataPacket>(*p);
}

SACN::Discovery asDiscovery(const std::optional<SACN::Packet>& p) {
    if (!p || !std::holds_alternative<SACN::Discovery>(*p)) {
        ADD_FAILURE() << "no discovery packet";
        return {};
    }
    return std::get<SACN::Discovery>(*p);
}

TEST(SACNParse, RejectsWhatIsNoUsableSACNPacket) {
    const Bytes data = fullDataPacket();
    const Bytes discovery = discoveryPacket("Quelle", 0, 0, {1, 2});
    struct Case {
        const char* what;
        Bytes datagram;
    };
    const Case cases[] = {
        {"empty", {}},
        {"37 bytes", resized(data, 37)},
        {"38 bytes, root vector 4: too short for data", resized(data, 38)},
        {"125 bytes of a data packet", resized(data, 125)},
        {"wrong packet identifier", withByte(data, 4, 'B')},
        {"identifier padding not zero", withByte(data, 15, 1)},
        {"root vector 5", with32(data, 18, 5)},
        {"root vector 0", with32(data, 18, 0)},
        {"framing vector 3 under root vector 4", with32(data, 40, 3)},
        {"framing vector 1 under root vector 4", with32(data, 40, 1)},
        {"root vector 8 in 40 bytes", resized(with32(data, 18, 8), 40)},
        {"root vector 8 in 43 bytes", resized(with32(with32(data, 18, 8), 40, 1), 43)},
        {"root vector 8, framing vector 3", with32(discovery, 40, 3)},
        {"discovery of 119 bytes", resized(discovery, 119)},
        {"discovery layer vector 2", with32(discovery, 114, 2)},
    };
    for (const auto& c : cases) EXPECT_FALSE(SACN::parse(c.datagram).has_value()) << c.what;
}

// The declared property value count never sizes a read: the values end with the datagram.
TEST(SACNParse, SlotCountAndValuesStayInsideTheDatagram) {
    struct Case {
        std::size_t length;
        std::uint16_t count;
        int slots;
        std::size_t values;
    };
    const Case cases[] = {
        {638, 513, 512, 512},   {638, 100, 99, 99},     {638, 600, 599, 512}, {638, 0, 0, 0},
        {638, 1, 0, 0},         {300, 513, 512, 174},   {126, 513, 512, 0},   {126, 0, 0, 0},
        {126, 0xFFFF, 65534, 0}, {130, 0xFFFF, 65534, 4}, {638, 0xFFFF, 65534, 512},
        {700, 513, 512, 512},  // oversize datagram: bytes after the universe are not slots
        {127, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", count " << c.count);
        Bytes b = resized(fullDataPacket(), c.length);
        put16(b, 123, c.count);
        const auto& p = asData(SACN::parse(b));
        EXPECT_EQ(p.slots, c.slots);
        ASSERT_EQ(p.values.size(), c.values);
        EXPECT_TRUE(std::equal(p.values.begin(), p.values.end(), b.begin() + 126));
    }
}

TEST(SACNParse, ReadsEveryFieldOfADataPacket) {
    DataFields f;
    f.sourceName = "Pult FOH";
    f.priority = 200;
    f.syncUniverse = 0x1234;
    f.sequence = 0xFE;
    f.universe = 63999;
    f.startCode = 0xDD;  // alternate start codes are passed on, not filtered
    f.slots = pattern(24);
    const auto& p = asData(SACN::parse(dataPacket(f)));
    EXPECT_EQ(p.cid, "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(p.sourceName, "Pult FOH");
    EXPECT_EQ(p.priority, 200);
    EXPECT_EQ(p.syncUniverse, 0x1234);
    EXPECT_EQ(p.sequence, 0xFE);
    EXPECT_EQ(p.universe, 63999);
    EXPECT_EQ(p.startCode, 0xDD);
    EXPECT_EQ(p.slots, 24);
    EXPECT_EQ(p.values, pattern(24));
    EXPECT_FALSE(p.terminated);
    EXPECT_FALSE(p.previewData);
}

TEST(SACNParse, OptionBits) {
    struct Case {
        std::uint8_t options;
        bool terminated;
        bool preview;
    };
    const Case cases[] = {{0x40, true, false}, {0x80, false, true}, {0xC0, true, true}, {0x3F, false, false}};
    for (const auto& c : cases) {
        const auto& p = asData(SACN::parse(withByte(fullDataPacket(), 112, c.options)));
        EXPECT_EQ(p.terminated, c.terminated) << int(c.options);
        EXPECT_EQ(p.previewData, c.preview) << int(c.options);
    }
}

// The same name field in data and discovery packets.
TEST(SACNParse, SourceNameField) {
    struct Case {
        const char* what;
        Bytes field;  // written from offset 44
        std::string name;
    };
    const Bytes sixtyFour(64, 'N');
    Bytes zeroAt50 = sixtyFour;
    zeroAt50[6] = 0;
    const Case cases[] = {
        {"fills the field", sixtyFour, std::string(64, 'N')},
        {"zero byte at offset 50", zeroAt50, "NNNNNN"},
        {"UTF-8", {'B', 0xC3, 0xBC, 'h', 'n', 'e'}, "Bühne"},
        {"broken UTF-8 replaced", {'A', 0xC3, 'x'}, "A\xEF\xBF\xBDx"},
        {"spaces kept", {' ', 'Q', ' '}, " Q "},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = fullDataPacket();
        Bytes discovery = discoveryPacket("", 0, 0, {});
        for (Bytes* b : {&data, &discovery}) {
            std::fill(b->begin() + 44, b->begin() + 108, 0);
            std::copy(c.field.begin(), c.field.end(), b->begin() + 44);
        }
        EXPECT_EQ(asData(SACN::parse(data)).sourceName, c.name);
        EXPECT_EQ(asDiscovery(SACN::parse(discovery)).sourceName, c.name);
    }
    // A two-byte character whose second byte lies beyond the 64-byte field is not completed
    // from the priority byte behind it.
    Bytes data = fullDataPacket();
    std::fill(data.begin() + 44, data.begin() + 107, 'a');
    data[107] = 0xC3;
    data[108] = 0xBC;
    EXPECT_EQ(asData(SACN::parse(data)).sourceName, std::string(63, 'a') + "\xEF\xBF\xBD");
}

TEST(SACNParse, CIDText) {
    Bytes b = fullDataPacket();
    EXPECT_EQ(asData(SACN::parse(b)).cid, "000102030405060708090a0b0c0d0e0f");
    std::fill(b.begin() + 22, b.begin() + 38, 0xAB);
    std::string ab;
    for (int i = 0; i < 16; ++i) ab += "ab";
    EXPECT_EQ(asData(SACN::parse(b)).cid, ab);
}

TEST(SACNParse, Synchronization) {
    EXPECT_TRUE(std::holds_alternative<SACN::Sync>(*SACN::parse(syncPacket(3, 7))));
    Bytes shortest = resized(syncPacket(3, 7), 44);
    ASSERT_TRUE(SACN::parse(shortest));
    EXPECT_TRUE(std::holds_alternative<SACN::Sync>(*SACN::parse(shortest)));
}

TEST(SACNParse, UniverseDiscovery) {
    const auto& p = asDiscovery(SACN::parse(discoveryPacket("Rack 2", 1, 3, {1, 2, 64000, 0xFFFF})));
    EXPECT_EQ(p.cid, "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(p.sourceName, "Rack 2");
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(p.lastPage, 3);
    EXPECT_EQ(p.universes, (std::vector<int>{1, 2, 64000, 0xFFFF}));

    // The list is taken from the datagram length: whole pairs only, no cap at 512 entries.
    struct Case {
        std::size_t length;
        std::size_t universes;
    };
    std::vector<std::uint16_t> many(600);
    std::iota(many.begin(), many.end(), std::uint16_t{1});
    const Bytes big = discoveryPacket("Q", 0, 0, many);
    const Case cases[] = {{120, 0}, {121, 0}, {125, 2}, {126, 3}, {big.size(), 600}, {big.size() + 1, 600}};
    for (const auto& c : cases) {
        const auto& d = asDiscovery(SACN::parse(resized(big, c.length)));
        ASSERT_EQ(d.universes.size(), c.universes) << "length " << c.length;
        for (std::size_t i = 0; i < d.universes.size(); ++i) ASSERT_EQ(d.universes[i], many[i]);
    }
}

// Every prefix of a valid packet is either rejected or parsed from the bytes present only.
TEST(SACNParse, EveryTruncationIsSafe) {
    const Bytes data = fullDataPacket();
    for (std::size_t n = 0; n <= data.size(); ++n) {
        const Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        const auto p = SACN::parse(prefix);
        if (n < 126) {
            EXPECT_FALSE(p) << n;
            continue;
        }
        EXPECT_EQ(asData(p).values.size(), n - 126) << n;
    }
    const Bytes discovery = discoveryPacket("Q", 0, 0, {1, 2, 3});
    for (std::size_t n = 0; n <= discovery.size(); ++n) {
        const Bytes prefix(discovery.begin(), discovery.begin() + static_cast<std::ptrdiff_t>(n));
        const auto p = SACN::parse(prefix);
        if (n < 120) {
            EXPECT_FALSE(p) << n;
            continue;
        }
        EXPECT_EQ(asDiscovery(p).universes.size(), (n - 120) / 2) << n;
    }
}

TEST(SACNMulticastGroup, FromTheLow16Bits) {
    struct Case {
        int universe;
        const char* group;
    };
    const Case cases[] = {
        {1, "239.255.0.1"},     {256, "239.255.1.0"},       {SACN::discoveryUniverse, "239.255.250.214"},
        {63999, "239.255.249.255"}, {0x1FFFF, "239.255.255.255"}, {0, "239.255.0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(SACN::multicastGroup(c.universe), c.group) << c.universe;
}

}  // namespace
}  // namespace qv
