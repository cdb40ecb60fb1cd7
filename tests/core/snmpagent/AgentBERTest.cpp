// The meter agent's BER codec: exact bytes of what it sends, and safe reading of what it receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/snmpagent/BER.h"

namespace {

namespace BER = qv::snmpagent::BER;
using Bytes = std::vector<std::uint8_t>;
using Arcs = std::vector<std::uint32_t>;

TEST(AgentBER, IntegersUseTheShortestTwosComplement) {
    const struct {
        std::int64_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x02, 0x01, 0x00}},
        {127, {0x02, 0x01, 0x7F}},
        {128, {0x02, 0x02, 0x00, 0x80}},
        {200, {0x02, 0x02, 0x00, 0xC8}},
        {-1, {0x02, 0x01, 0xFF}},
        {-128, {0x02, 0x01, 0x80}},
        {-129, {0x02, 0x02, 0xFF, 0x7F}},
        {1'000'000'000, {0x02, 0x04, 0x3B, 0x9A, 0xCA, 0x00}},
        {std::numeric_limits<std::int64_t>::min(), {0x02, 0x08, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BER::integer(c.value), c.bytes) << c.value;
        const auto element = BER::read(c.bytes, 0);
        ASSERT_TRUE(element);
        EXPECT_EQ(BER::readInt(element->value), c.value);
    }
}

TEST(AgentBER, UnsignedValuesKeepTheirTopBitPositive) {
    EXPECT_EQ(BER::unsignedValue(0x43, 128), (Bytes{0x43, 0x02, 0x00, 0x80}));
    EXPECT_EQ(BER::unsignedValue(0x42, 0), (Bytes{0x42, 0x01, 0x00}));
    EXPECT_EQ(BER::unsignedValue(0x42, 2000), (Bytes{0x42, 0x02, 0x07, 0xD0}));
    EXPECT_EQ(BER::unsignedValue(0x43, 0xFFFFFFFF), (Bytes{0x43, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(AgentBER, LongContentGetsLongFormLengths) {
    const Bytes content200(200, 0xAB);
    const Bytes encoded = BER::tlv(0x04, content200);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 3), (Bytes{0x04, 0x81, 0xC8}));
    EXPECT_EQ(encoded.size(), 203u);
    const Bytes content300(300, 1);
    const Bytes encoded300 = BER::tlv(0x04, content300);
    EXPECT_EQ(Bytes(encoded300.begin(), encoded300.begin() + 4), (Bytes{0x04, 0x82, 0x01, 0x2C}));
    const auto element = BER::read(encoded300, 0);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->value.size(), 300u);
    EXPECT_EQ(element->next, encoded300.size());
    EXPECT_EQ(BER::string("Halle 3"), (Bytes{0x04, 0x07, 'H', 'a', 'l', 'l', 'e', ' ', '3'}));
}

TEST(AgentBER, ObjectIdentifiersRoundTripIncludingLargeFirstArcs) {
    const struct {
        Arcs arcs;
        Bytes content;
    } cases[] = {
        {{1, 3, 6, 1, 2, 1, 1, 1, 0}, {0x2B, 6, 1, 2, 1, 1, 1, 0}},
        {{1, 3, 6, 1, 4, 1, 8072, 3, 2, 10}, {0x2B, 6, 1, 4, 1, 0xBF, 0x08, 3, 2, 10}},
        {{0, 0}, {0x00}},
        {{2, 39}, {0x77}},
        {{2, 40}, {0x78}},          // 2.40 and above: the first sub-identifier is 120
        {{2, 48, 1}, {0x81, 0x00, 0x01}},   // 128: two bytes
        {{2, 999, 3}, {0x88, 0x37, 0x03}},
        {{1, 3, 4294967295u}, {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        Bytes expected = {0x06, static_cast<std::uint8_t>(c.content.size())};
        expected.insert(expected.end(), c.content.begin(), c.content.end());
        EXPECT_EQ(BER::oid(c.arcs), expected) << c.content.size();
        EXPECT_EQ(BER::readOID(c.content), c.arcs);
    }
    EXPECT_EQ(BER::oid(Arcs{1}), (Bytes{0x06, 0x01, 0x00}));
    EXPECT_EQ(BER::oid(Arcs{}), (Bytes{0x06, 0x01, 0x00}));
}

TEST(AgentBER, MalformedObjectIdentifiersGiveNothing) {
    EXPECT_FALSE(BER::readOID(Bytes{}));
    EXPECT_FALSE(BER::readOID(Bytes{0x81}));                          // first sub-identifier unfinished
    EXPECT_FALSE(BER::readOID(Bytes{0x2B, 0x90, 0x80, 0x80, 0x80, 0x00}));  // arc beyond 32 bits
    EXPECT_FALSE(BER::readOID(Bytes{0xA0, 0x80, 0x80, 0x80, 0x80, 0x00}));  // so is the first
    // An unfinished last arc is left out, unless it has already grown beyond 32 bits.
    EXPECT_EQ(BER::readOID(Bytes{0x2B, 6, 0x81}), (Arcs{1, 3, 6}));
    EXPECT_EQ(BER::readOID(Bytes{0x2B, 6, 0x8F, 0xFF, 0xFF, 0xFF}), (Arcs{1, 3, 6}));
    EXPECT_FALSE(BER::readOID(Bytes{0x2B, 6, 0x90, 0x80, 0x80, 0x80, 0x80}));

    Bytes longest = {0x2B};
    longest.insert(longest.end(), 126, 0x01);  // 128 arcs
    EXPECT_EQ(BER::readOID(longest)->size(), 128u);
    longest.push_back(0x01);  // 129 arcs
    EXPECT_FALSE(BER::readOID(longest));
}

TEST(AgentBER, ReadRefusesWhatDoesNotFit) {
    const Bytes cases[] = {
        {},
        {0x30},
        {0x30, 0x05, 0x02, 0x01},             // content beyond the bytes
        {0x30, 0x80, 0x00, 0x00},             // indefinite length
        {0x04, 0x84, 0x00, 0x00, 0x00, 0x01, 0x00},  // four length bytes
        {0x04, 0x82, 0x01},                   // length bytes missing
    };
    for (const auto& bytes : cases) EXPECT_FALSE(BER::read(bytes, 0)) << bytes.size();
    const Bytes two = {0x05, 0x00, 0x02, 0x01, 0x07};
    const auto second = BER::read(two, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->tag, 0x02);
    EXPECT_EQ(second->next, 5u);
    EXPECT_FALSE(BER::read(two, 5));
    EXPECT_FALSE(BER::read(two, 99));
}

TEST(AgentBER, ReadIntNeedsOneToEightBytes) {
    EXPECT_FALSE(BER::readInt(Bytes{}));
    EXPECT_FALSE(BER::readInt(Bytes(9, 0x00)));
    EXPECT_EQ(BER::readInt(Bytes{0xFF, 0xFF, 0xFF, 0xFE}), -2);
    EXPECT_EQ(BER::readInt(Bytes{0x00, 0x00, 0x00, 0x05}), 5);
}

TEST(AgentBER, OIDOrderComparesArcByArcAndPrefixesFirst) {
    EXPECT_TRUE(BER::less(Arcs{1, 3, 6}, Arcs{1, 3, 6, 1}));
    EXPECT_FALSE(BER::less(Arcs{1, 3, 6, 1}, Arcs{1, 3, 6}));
    EXPECT_TRUE(BER::less(Arcs{1, 3, 6, 1, 2, 1, 1, 9}, Arcs{1, 3, 6, 1, 2, 1, 1, 10}));
    EXPECT_FALSE(BER::less(Arcs{1, 3}, Arcs{1, 3}));
    EXPECT_TRUE(BER::less(Arcs{}, Arcs{0}));
}

}  // namespace
