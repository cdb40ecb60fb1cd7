// Every datagram on port 6454 goes through the parser: known packets, short and foreign ones,
// and declared lengths that must not carry a read past the datagram.
#include "NetCore/lighting/ArtNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "Art-Net\0", the OpCode (low byte first), then zeros up to `length`.
Bytes datagram(std::uint16_t opCode, std::size_t length) {
    Bytes b{'A', 'r', 't', '-', 'N', 'e', 't', 0, static_cast<std::uint8_t>(opCode),
            static_cast<std::uint8_t>(opCode >> 8)};
    b.resize(std::max<std::size_t>(length, 10), 0);
    b.resize(length);
    return b;
}

// What kind of result the parser gave: the variant index, or -1 for nothing.
int kind(const Bytes& b) {
    const auto p = ArtNet::parse(b);
    return p ? static_cast<int>(p->index()) : -1;
}

constexpr int pollReply = 0, dmx = 1, timecode = 2, tod = 3, rdm = 4, other = 5, poll = 6, nothing = -1;

TEST(ArtNetParse, MinimumLengthPerOpCode) {
    struct Case {
        std::uint16_t opCode;
        std::size_t minimum;
        int result;
    };
    const std::vector<Case> cases = {
        {0x2000, 10, poll},  {0x2100, 207, pollReply}, {0x5000, 18, dmx},  {0x8100, 28, tod},
        {0x8300, 25, rdm},   {0x9700, 19, timecode},   {0x2400, 10, other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind(datagram(c.opCode, c.minimum)), c.result) << std::hex << c.opCode;
        EXPECT_EQ(kind(datagram(c.opCode, c.minimum + 1)), c.result) << std::hex << c.opCode;
        // Every shorter prefix gives nothing, never a partial result or `other`.
        const Bytes full = datagram(c.opCode, c.minimum);
        for (std::size_t n = 0; n < c.minimum; ++n)
            EXPECT_EQ(kind(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))), nothing)
                << std::hex << c.opCode << std::dec << " cut to " << n;
    }
}

TEST(ArtNetParse, ForeignDatagramsGiveNothing) {
    Bytes zeroMissing = datagram(0x2000, 14);
    zeroMissing[7] = 0x01;  // "Art-Net" without its zero byte
    Bytes otherId = datagram(0x2000, 14);
    otherId[0] = 'a';
    EXPECT_EQ(kind(zeroMissing), nothing);
    EXPECT_EQ(kind(otherId), nothing);
    EXPECT_EQ(kind(Bytes(9, 0)), nothing);
    EXPECT_EQ(kind({}), nothing);
    // The protocol version is not looked at.
    Bytes version = datagram(0x2000, 14);
    version[11] = 0x99;
    EXPECT_EQ(kind(version), poll);
}

TEST(ArtNetParse, OtherKeepsTheOpCode) {
    const auto p = ArtNet::parse(datagram(0x2400, 10));
    ASSERT_TRUE(p);
    EXPECT_EQ(std::get<ArtNet::Other>(*p).opCode, 0x2400);
}

// An ArtPollReply as a node sends it.
Bytes nodeReply(int bindIndex, std::uint8_t numPorts) {
    Bytes b = datagram(0x2100, 239);
    b[10] = 192, b[11] = 168, b[12] = 1, b[13] = 20;
    b[16] = 0x02, b[17] = 0x0A;  // firmware 0x020A
    b[18] = 0x03;                // Net 3
    b[19] = 0x05;                // Sub-Net 5
    b[20] = 0x12, b[21] = 0x34;
    b[24] = 0x4C, b[25] = 0x41;  // ESTA 0x414C, low byte first
    b[173] = numPorts;
    for (std::size_t i = 0; i < 4; ++i) {
        b[174 + i] = 0x80;
        b[182 + i] = 0x80;
        b[190 + i] = static_cast<std::uint8_t>(0xF0 | i);  // high bits are not part of the universe
    }
    b[211] = static_cast<std::uint8_t>(bindIndex);
    return b;
}

// The result of one kind, copied out of the parse result; a failure when it is another.
template <class T>
T parsed(const Bytes& b) {
    const auto p = ArtNet::parse(b);
    if (!p || !std::holds_alternative<T>(*p)) {
        ADD_FAILURE() << "no result of the expected kind";
        return T{};
    }
    return std::get<T>(*p);
}

TEST(ArtNetParse, PollReplyFields) {
    const auto r = parsed<ArtNet::PollReply>(nodeReply(1, 1));
    EXPECT_EQ(r.ip, "192.168.1.20");
    EXPECT_EQ(r.firmware, 0x020A);
    EXPECT_EQ(r.oem, 0x1234);
    EXPECT_EQ(r.estaCode, 0x414C);
    EXPECT_EQ(r.mac, "00:00:00:00:00:00");
    EXPECT_EQ(r.bindIndex, 1);
    ASSERT_EQ(r.ports.size(), 1u);
    EXPECT_EQ(r.ports[0], (ArtNet::PortInfo{0x0350, true, true, 1, false, false, false}));
}

TEST(ArtNetParse, PollReplyPortNumbersFollowTheBindIndex) {
    struct Case {
        int bindIndex;
        std::uint8_t numPorts;
        std::vector<int> ports;
    };
    const std::vector<Case> cases = {
        {2, 4, {5, 6, 7, 8}},
        {2, 6, {5, 6, 7, 8}},  // more than four announced: four
        {0, 2, {1, 2}},
        {1, 4, {1, 2, 3, 4}},
        {3, 0, {}},
    };
    for (const auto& c : cases) {
        const auto r = parsed<ArtNet::PollReply>(nodeReply(c.bindIndex, c.numPorts));
        std::vector<int> numbers;
        for (const auto& p : r.ports) numbers.push_back(p.port);
        EXPECT_EQ(numbers, c.ports) << "bind index " << c.bindIndex;
    }
    // 207 bytes end before the bind index: it counts as 0 and ports count from 1.
    Bytes shortReply = nodeReply(3, 2);
    shortReply.resize(207);
    const auto r = parsed<ArtNet::PollReply>(shortReply);
    EXPECT_EQ(r.bindIndex, 0);
    ASSERT_EQ(r.ports.size(), 2u);
    EXPECT_EQ(r.ports[0].port, 1);
}

TEST(ArtNetParse, PollReplyPortKinds) {
    Bytes b = nodeReply(1, 4);
    b[174] = 0xC0, b[178] = 0x80, b[182] = 0x00, b[186] = 0x09;  // port 1 both, input receiving
    b[175] = 0x40, b[179] = 0x00, b[187] = 0x0A;                 // port 2 input only, idle
    b[176] = 0x00;                                               // port 3 neither
    b[177] = 0x80, b[185] = 0x80 | 0x08 | 0x01 | 0x02;           // port 4 output: merging, sACN, LTP
    const auto r = parsed<ArtNet::PollReply>(b);
    const std::vector<ArtNet::PortInfo> expected = {
        {0x0350, true, false, 1, false, false, false},
        {0x0359, false, true, 1, false, false, false},
        {0x035A, false, false, 2, false, false, false},
        {0x0353, true, true, 4, true, true, true},
    };
    EXPECT_EQ(r.ports, expected);
}

TEST(ArtNetParse, PollReplyTexts) {
    Bytes b = nodeReply(1, 0);
    const std::string shortName = " \tNode\n ";  // blanks go, the line break stays
    std::copy(shortName.begin(), shortName.end(), b.begin() + 26);
    const Bytes longName{'L', 0xFF, 'X', 0};  // an invalid byte becomes U+FFFD
    std::copy(longName.begin(), longName.end(), b.begin() + 44);
    std::fill(b.begin() + 108, b.begin() + 172, 'R');  // no terminating zero: 64 bytes
    b[201] = 0xAB, b[206] = 0x0C;
    const auto r = parsed<ArtNet::PollReply>(b);
    EXPECT_EQ(r.shortName, "Node\n");
    EXPECT_EQ(r.longName, "L\xEF\xBF\xBDX");
    EXPECT_EQ(r.nodeReport, std::string(64, 'R'));
    EXPECT_EQ(r.mac, "AB:00:00:00:00:0C");

    // A full 18-byte short name is read to the end of its field, not into the long name.
    Bytes full = nodeReply(1, 0);
    std::fill(full.begin() + 26, full.begin() + 44, 'S');
    full[44] = 'L';
    EXPECT_EQ(parsed<ArtNet::PollReply>(full).shortName, std::string(18, 'S'));
}

TEST(ArtNetParse, DmxReadsStayInsideTheDatagram) {
    struct Case {
        std::uint16_t declared;
        std::size_t datagramLength;
        std::size_t dataBytes;
    };
    const std::vector<Case> cases = {
        {600, 700, 512},     // never more than a universe
        {512, 100, 82},      // never past the datagram
        {0xFFFF, 530, 512},  //
        {2, 530, 2},         //
        {0, 530, 0},         //
        {512, 18, 0},        // header only
    };
    for (const auto& c : cases) {
        Bytes b = datagram(0x5000, c.datagramLength);
        for (std::size_t i = 18; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
        b[12] = 77;
        b[16] = static_cast<std::uint8_t>(c.declared >> 8);
        b[17] = static_cast<std::uint8_t>(c.declared);
        const auto p = ArtNet::parse(b);
        ASSERT_TRUE(p) << c.declared;
        const auto& d = std::get<ArtNet::DmxInfo>(*p);
        EXPECT_EQ(d.length, c.declared);
        EXPECT_EQ(d.sequence, 77);
        ASSERT_EQ(d.data.size(), c.dataBytes) << c.declared << " in " << c.datagramLength;
        if (!d.data.empty()) {
            EXPECT_EQ(d.data.back(), static_cast<std::uint8_t>(18 + c.dataBytes - 1));
        }
    }
}

TEST(ArtNetParse, DmxKeepsAllSixteenUniverseBits) {
    Bytes b = datagram(0x5000, 20);
    b[13] = 0x05;  // physical port: ignored
    b[14] = 0x01;
    b[15] = 0x80;
    EXPECT_EQ(parsed<ArtNet::DmxInfo>(b).universe, 0x8001);
}

TEST(ArtNetParse, TodDataTakesOnlyCompleteUIDs) {
    Bytes b = datagram(0x8100, 28 + 6 + 6 + 3);  // three announced, the third cut
    b[21] = 0x01;
    b[23] = 0x23;
    b[27] = 3;
    const Bytes uids{0x7F, 0xF0, 0x00, 0xA1, 0xB2, 0xC3, 0x12, 0x34, 0x00, 0x56, 0x78, 0x9A, 0x11, 0x11, 0x11};
    std::copy(uids.begin(), uids.end(), b.begin() + 28);
    const auto p = ArtNet::parse(b);
    ASSERT_TRUE(p);
    const auto& t = std::get<ArtNet::TodData>(*p);
    EXPECT_EQ(t.universe, 0x0123);
    EXPECT_EQ(t.uids, (std::vector<RDM::UID>{{0x7FF0, 0x00A1B2C3}, {0x1234, 0x0056789A}}));

    b[27] = 0;
    EXPECT_TRUE(parsed<ArtNet::TodData>(b).uids.empty());
    b[27] = 255;  // announces far more than the datagram holds
    EXPECT_EQ(parsed<ArtNet::TodData>(b).uids.size(), 2u);
}

TEST(ArtNetParse, RdmCarriesEverythingAfterTheHeader) {
    Bytes b = datagram(0x8300, 30);
    b[21] = 0x02;
    b[23] = 0x34;
    for (std::size_t i = 24; i < 30; ++i) b[i] = static_cast<std::uint8_t>(i);
    const auto r = parsed<ArtNet::RdmData>(b);
    EXPECT_EQ(r.universe, 0x0234);
    EXPECT_EQ(r.packet, (Bytes{24, 25, 26, 27, 28, 29}));
}

TEST(ArtNetParse, TimeCode) {
    Bytes b = datagram(0x9700, 20);
    b[14] = 4, b[15] = 3, b[16] = 2, b[17] = 1, b[18] = 1;
    const auto t = parsed<ArtNet::TimeCode>(b);
    EXPECT_EQ(t, (ArtNet::TimeCode{1, 2, 3, 4, 1}));
    EXPECT_EQ(t.text(), "01:02:03:04");
    EXPECT_EQ(kind(datagram(0x9700, 18)), nothing);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Random datagrams behind a valid header: whatever the declared counts say, every result stays
// within what the datagram holds.
TEST(ArtNetParse, RandomDatagramsStayInBounds) {
    std::mt19937 random(6454);
    const std::uint16_t opCodes[] = {0x2000, 0x2100, 0x5000, 0x8100, 0x8300, 0x9700, 0x2400};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = random() % 600;
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(random());
        const std::uint16_t op = opCodes[random() % std::size(opCodes)];
        const Bytes head = datagram(op, 10);
        std::copy_n(head.begin(), std::min(n, head.size()), b.begin());
        const auto p = ArtNet::parse(b);
        if (!p) continue;
        if (const auto* d = std::get_if<ArtNet::DmxInfo>(&*p)) {
            EXPECT_LE(d->data.size(), std::min<std::size_t>(512, n - 18));
        } else if (const auto* r = std::get_if<ArtNet::RdmData>(&*p)) {
            EXPECT_EQ(r->packet.size(), n - 24);
        } else if (const auto* t = std::get_if<ArtNet::TodData>(&*p)) {
            EXPECT_LE(t->uids.size(), (n - 28) / 6);
        } else if (const auto* r = std::get_if<ArtNet::PollReply>(&*p)) {
            EXPECT_LE(r->ports.size(), 8u);
        }
    }
}

}  // namespace
}  // namespace qv
