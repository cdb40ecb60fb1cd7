#include "NetCore/snmp/SNMPBER.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;


// A GET for sysDescr.0, community "public", request id 1, as every SNMPv2c manager sends it.
const Bytes getSysDescr{0x30, 0x26, 0x02, 0x01, 0x01, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
                        0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};

SNMPMessage sampleResponse() {
    SNMPMessage m;
    m.community = "public";
    m.type = SNMPPDUType::response;
    m.requestID = 0x12345678;
    m.varBinds = {
        {{1, 3, 6, 1, 2, 1, 1, 1, 0}, SNMPWireValue::octets("GigaCore")},
        {{1, 3, 6, 1, 2, 1, 1, 3, 0}, SNMPWireValue::timeTicks(123456)},
        {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 6, 1}, SNMPWireValue::counter64(0x8000000000000001ull)},
        {{1, 3, 6, 1, 2, 1, 2, 2, 1, 8, 5}, SNMPWireValue::integer(2)},
        {{1, 3, 6, 1, 2, 1, 4, 20, 1, 1, 10, 0, 0, 1}, SNMPWireValue::ipAddress(10, 0, 0, 1)},
        {{1, 3, 6, 1, 2, 1, 1, 2, 0}, SNMPWireValue::oid({1, 3, 6, 1, 4, 1, 41112, 1, 6})},
        {{1, 3, 6, 1, 2, 1, 1, 9, 0}, SNMPWireValue::noSuchInstance()},
    };
    return m;
}

// MARK: Scalars

TEST(SNMPBER, IntegersUseTheShortestTwosComplement) {
    const std::pair<std::int64_t, Bytes> cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x00, 0x80}},
        {255, {0x00, 0xFF}},
        {256, {0x01, 0x00}},
        {-1, {0xFF}},
        {-128, {0x80}},
        {-129, {0xFF, 0x7F}},
        {2147483647, {0x7F, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<std::int64_t>::max(), {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<std::int64_t>::min(), {0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(SNMPBER::integerContent(value), bytes) << value;
        EXPECT_EQ(SNMPBER::readInteger(bytes), value) << value;
    }
    EXPECT_EQ(SNMPBER::readInteger(Bytes{0x00, 0x00, 0x05}), 5);  // padded forms still read
    EXPECT_FALSE(SNMPBER::readInteger(Bytes{}).has_value());
    EXPECT_FALSE(SNMPBER::readInteger(Bytes(9, 0x01)).has_value());
}

TEST(SNMPBER, UnsignedValuesCoverTheWhole64BitRange) {
    const std::pair<std::uint64_t, Bytes> cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x00, 0x80}},
        {0xFFFFFFFFull, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x8000000000000000ull, {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},  // above 2^63
        {0xFFFFFFFFFFFFFFFFull, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(SNMPBER::unsignedContent(value), bytes) << value;
        EXPECT_EQ(SNMPBER::readUnsigned(bytes), value) << value;
    }
    // Agents that forget the leading zero still mean the unsigned value.
    EXPECT_EQ(SNMPBER::readUnsigned(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFFFFFFull);
    EXPECT_EQ(SNMPBER::readUnsigned(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2A}), 42u);
    EXPECT_FALSE(SNMPBER::readUnsigned(Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0}).has_value());  // 2^64
    EXPECT_FALSE(SNMPBER::readUnsigned(Bytes{}).has_value());
}

TEST(SNMPBER, ObjectIdentifiersWithLargeArcs) {
    const std::pair<SNMPOIDArcs, Bytes> cases[] = {
        {{1, 3, 6, 1, 2, 1, 1, 1, 0}, {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00}},
        {{1, 3, 127}, {0x2B, 0x7F}},
        {{1, 3, 128}, {0x2B, 0x81, 0x00}},
        {{1, 3, 6, 1, 4, 1, 41112}, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0xC1, 0x18}},
        {{1, 3, 4294967295u}, {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {{1, 0, 8802, 1}, {0x28, 0xC4, 0x62, 0x01}},
        {{2, 100, 3}, {0x81, 0x34, 0x03}},  // the first subidentifier 180 needs two bytes
        {{0, 0}, {0x00}},
    };
    for (const auto& [arcs, bytes] : cases) {
        EXPECT_EQ(SNMPBER::oidContent(arcs), bytes) << SNMPOID::format(arcs);
        EXPECT_EQ(SNMPBER::readOID(bytes), arcs) << SNMPOID::format(arcs);
    }
}

TEST(SNMPBER, MalformedObjectIdentifiersGiveNothing) {
    Bytes tooMany{0x2B};
    for (int i = 0; i < 127; ++i) tooMany.push_back(0x01);  // 2 + 127 = 129 arcs
    Bytes justEnough(tooMany.begin(), tooMany.end() - 1);
    ASSERT_TRUE(SNMPBER::readOID(justEnough).has_value());

    const Bytes cases[] = {
        {},                                   // empty
        {0x2B, 0x81},                         // the last arc never ends
        {0x2B, 0x90, 0x80, 0x80, 0x80, 0x00}, // 2^32: above 32 bits
        {0x2B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
        {0x90, 0x80, 0x80, 0x80, 0x50},       // first subidentifier 2^32 + 80
        tooMany,
    };
    for (const auto& bytes : cases) EXPECT_FALSE(SNMPBER::readOID(bytes).has_value()) << bytes.size();
    // The largest first subidentifier that still fits.
    EXPECT_EQ(SNMPBER::readOID(SNMPBER::oidContent({2, 4294967295u})), (SNMPOIDArcs{2, 4294967295u}));
}

// MARK: TLV layer

TEST(SNMPBER, ReadsEveryDefiniteLengthFormAndRefusesTheRest) {
    struct Case {
        Bytes bytes;
        std::optional<std::size_t> length;
    };
    Bytes long300{0x04, 0x82, 0x01, 0x2C};
    long300.resize(4 + 300, 'x');
    const Case cases[] = {
        {{0x04, 0x02, 'a', 'b'}, 2},
        {{0x04, 0x81, 0x02, 'a', 'b'}, 2},            // long form, one byte
        {{0x04, 0x84, 0, 0, 0, 0x01, 'a'}, 1},        // long form, four bytes
        {long300, 300},
        {{0x04}, std::nullopt},                       // no length byte
        {{0x04, 0x03, 'a', 'b'}, std::nullopt},       // content runs past the end
        {{0x04, 0x80, 'a', 0, 0}, std::nullopt},      // indefinite length
        {{0x04, 0x85, 0, 0, 0, 0, 1, 'a'}, std::nullopt},  // five length bytes
        {{0x04, 0x82, 0x01}, std::nullopt},           // length bytes missing
        {{0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
        {{0x1F, 0x01, 0x00}, std::nullopt},           // high tag number form
    };
    for (const auto& c : cases) {
        const auto element = SNMPBER::read(c.bytes, 0);
        ASSERT_EQ(element.has_value(), c.length.has_value()) << c.bytes.size();
        if (element) {
            EXPECT_EQ(element->content.size(), *c.length);
            EXPECT_EQ(element->next, c.bytes.size());
        }
    }
    EXPECT_FALSE(SNMPBER::read(Bytes{0x05, 0x00}, 2).has_value());   // offset at the end
    EXPECT_FALSE(SNMPBER::read(Bytes{0x05, 0x00}, 99).has_value());  // offset beyond it
}

TEST(SNMPBER, WritesShortAndLongLengths) {
    const std::pair<std::size_t, Bytes> cases[] = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x81, 0x80}}, {255, {0x81, 0xFF}}, {256, {0x82, 0x01, 0x00}},
        {65536, {0x83, 0x01, 0x00, 0x00}},
    };
    for (const auto& [length, bytes] : cases) {
        Bytes out;
        SNMPBER::appendLength(out, length);
        EXPECT_EQ(out, bytes) << length;
    }
}

// MARK: Values

TEST(SNMPBER, WireValuesDecodeToTheClientsKinds) {
    struct Case {
        SNMPWireValue wire;
        std::optional<SNMPValue> value;
    };
    const Case cases[] = {
        {SNMPWireValue::integer(-5), SNMPValue::integer(-5)},
        {SNMPWireValue::octets("Bühne"), SNMPValue::string("Bühne")},
        {SNMPWireValue::oid({1, 3, 6, 1, 4, 1, 318}), SNMPValue::oid("1.3.6.1.4.1.318")},
        {SNMPWireValue::ipAddress(192, 168, 1, 20), SNMPValue::ip("192.168.1.20")},
        {SNMPWireValue::counter32(4294967295u), SNMPValue::counter(4294967295u)},
        {SNMPWireValue::counter64(0xFFFFFFFFFFFFFFFFull), SNMPValue::counter(0xFFFFFFFFFFFFFFFFull)},
        {SNMPWireValue::counter64(0x8000000000000000ull), SNMPValue::counter(0x8000000000000000ull)},
        {SNMPWireValue::gauge32(1000), SNMPValue::gauge(1000)},
        {SNMPWireValue::timeTicks(8640000), SNMPValue::ticks(8640000)},
        {SNMPWireValue::null(), SNMPValue::null()},
        {SNMPWireValue::noSuchObject(), SNMPValue::noSuch()},
        {SNMPWireValue::noSuchInstance(), SNMPValue::noSuch()},
        {SNMPWireValue::endOfMibView(), SNMPValue::noSuch()},
        {{SNMPBER::opaque, {0x9F, 0x78, 0x04}}, SNMPValue::string(Bytes{0x9F, 0x78, 0x04})},  // kept raw
        {{0x47, {0x01}}, SNMPValue::string(Bytes{0x01})},  // an application type the client leaves raw
        {{SNMPBER::integer, {}}, std::nullopt},
        {{SNMPBER::integer, Bytes(9, 0x01)}, std::nullopt},
        {{SNMPBER::counter64, Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt},
        {{SNMPBER::gauge32, {}}, std::nullopt},
        {{SNMPBER::ipAddress, {10, 0, 0}}, std::nullopt},
        {{SNMPBER::ipAddress, {10, 0, 0, 1, 5}}, std::nullopt},
        {{SNMPBER::null, {0x00}}, std::nullopt},
        {{SNMPBER::objectIdentifier, {0x2B, 0x81}}, std::nullopt},
        {{SNMPBER::sequence, {0x05, 0x00}}, std::nullopt},  // constructed
    };
    for (const auto& c : cases) EXPECT_EQ(c.wire.decoded(), c.value) << int(c.wire.tag);
}

// MARK: Messages

TEST(SNMPBER, DecodesAndEncodesAStandardGetRequest) {
    const auto message = SNMPMessage::decode(getSysDescr);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->version, SNMPMessage::version2c);
    EXPECT_EQ(message->community, "public");
    EXPECT_EQ(message->type, SNMPPDUType::get);
    EXPECT_EQ(message->requestID, 1);
    ASSERT_EQ(message->varBinds.size(), 1u);
    EXPECT_EQ(message->varBinds[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 1, 1, 0}));
    EXPECT_EQ(message->varBinds[0].value, SNMPWireValue::null());
    EXPECT_EQ(message->encode(), getSysDescr);
}

TEST(SNMPBER, MessagesSurviveARoundTripIncludingLongLengths) {
    SNMPMessage message = sampleResponse();
    message.varBinds.push_back({{1, 3, 6, 1, 2, 1, 1, 4, 0}, SNMPWireValue::octets(std::string(300, 'k'))});
    const auto bytes = message.encode();
    EXPECT_EQ(bytes[1], 0x82);  // the whole message needs a two-byte length
    const auto back = SNMPMessage::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, message);
    EXPECT_EQ(back->varBinds[2].value.decoded(), SNMPValue::counter(0x8000000000000001ull));
    EXPECT_EQ(back->varBinds[6].value.decoded(), SNMPValue::noSuch());

    SNMPMessage bulk;
    bulk.type = SNMPPDUType::getBulk;
    bulk.requestID = -7;
    bulk.errorStatus = 0;
    bulk.errorIndex = 12;
    bulk.varBinds = {{{1, 3, 6, 1, 2, 1, 2}, SNMPWireValue::null()}};
    EXPECT_EQ(SNMPMessage::decode(bulk.encode()), bulk);
}

TEST(SNMPBER, RefusesMessagesOfAnotherShape) {
    const Bytes& valid = getSysDescr;
    auto withTag = [&](std::size_t offset, std::uint8_t tag) {
        Bytes copy = valid;
        copy[offset] = tag;
        return copy;
    };
    Bytes extraInPDU = getSysDescr;  // one more element after the varbind list
    extraInPDU.insert(extraInPDU.end(), {0x05, 0x00});
    extraInPDU[1] += 2;
    extraInPDU[14] += 2;
    Bytes trailing = getSysDescr;  // bytes after the message are ignored
    trailing.push_back(0x00);

    EXPECT_FALSE(SNMPMessage::decode(withTag(0, 0x31)).has_value());     // not a SEQUENCE
    EXPECT_FALSE(SNMPMessage::decode(withTag(2, 0x04)).has_value());     // version not INTEGER
    EXPECT_FALSE(SNMPMessage::decode(withTag(13, 0xA4)).has_value());    // SNMPv1 trap PDU
    EXPECT_FALSE(SNMPMessage::decode(withTag(13, 0xA9)).has_value());    // unknown PDU
    EXPECT_FALSE(SNMPMessage::decode(extraInPDU).has_value());
    EXPECT_TRUE(SNMPMessage::decode(trailing).has_value());
    EXPECT_FALSE(SNMPMessage::decode(Bytes{}).has_value());
}

// Truncation, corruption and noise: the decoder gives nothing or a message, never reads outside
// its input (the sanitizer builds catch that) and never throws.
TEST(SNMPBER, SurvivesTruncatedCorruptedAndRandomInput) {
    const auto valid = sampleResponse().encode();
    for (std::size_t length = 0; length < valid.size(); ++length) {
        const Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(SNMPMessage::decode(prefix).has_value()) << length;
    }

    std::size_t decoded = 0;
    const std::uint8_t replacements[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0x82, 0x84, 0xFF};
    for (std::size_t position = 0; position < valid.size(); ++position) {
        for (const std::uint8_t replacement : replacements) {
            Bytes copy = valid;
            copy[position] = replacement;
            const auto message = SNMPMessage::decode(copy);
            if (!message) continue;
            ++decoded;
            for (const auto& binding : message->varBinds) (void)binding.value.decoded();
        }
    }
    EXPECT_GT(decoded, 0u);  // changes inside values still decode

    std::mt19937 random(20240601);
    for (int round = 0; round < 20000; ++round) {
        Bytes noise(random() % 64);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
        if (!noise.empty() && round % 2 == 0) noise[0] = 0x30;  // get past the first check
        if (auto message = SNMPMessage::decode(noise))
            for (const auto& binding : message->varBinds) (void)binding.value.decoded();
    }
}

}  // namespace
}  // namespace qv
