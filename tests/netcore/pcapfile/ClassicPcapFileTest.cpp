// The classic pcap reader: the four header variants, refused formats, records cut by the end of
// the file, and the UDP datagrams of raw, Ethernet and VLAN-tagged packets, also when damaged.
#include "NetCore/capture/ClassicPcapFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putWord(Bytes& out, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

Bytes fileHeader(std::uint32_t magic, bool bigEndian, std::uint32_t linkType) {
    Bytes out;
    putWord(out, magic, bigEndian);
    out.insert(out.end(), {0, 0, 0, 0});  // version: not read
    putWord(out, 0, bigEndian);
    putWord(out, 0, bigEndian);
    putWord(out, 65535, bigEndian);
    putWord(out, linkType, bigEndian);
    return out;
}

void addRecord(Bytes& file, const Bytes& packet, bool bigEndian = false, std::uint32_t seconds = 100,
               std::uint32_t fraction = 500000, std::uint32_t claimedLength = 0) {
    putWord(file, seconds, bigEndian);
    putWord(file, fraction, bigEndian);
    putWord(file, claimedLength ? claimedLength : std::uint32_t(packet.size()), bigEndian);
    putWord(file, std::uint32_t(packet.size()), bigEndian);
    file.insert(file.end(), packet.begin(), packet.end());
}

// An IPv4 UDP packet 10.0.0.5:6000 -> 236.4.0.4:29999 with the given payload.
Bytes ipv4UDP(const Bytes& payload, std::uint8_t versionAndLength = 0x45, std::uint8_t protocol = 17) {
    Bytes p{versionAndLength, 0, 0, 0, 0, 0, 0, 0, 64, protocol, 0, 0, 10, 0, 0, 5, 236, 4, 0, 4};
    p.resize(std::size_t(versionAndLength & 0x0f) * 4 < 20 ? 20 : std::size_t(versionAndLength & 0x0f) * 4, 0);
    p.insert(p.end(), {0x17, 0x70, 0x75, 0x2f, 0, 0, 0, 0});
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

Bytes ethernet(const Bytes& ip, bool vlan) {
    Bytes f(12, 0xaa);
    if (vlan) f.insert(f.end(), {0x81, 0x00, 0x00, 0x05});
    f.insert(f.end(), {0x08, 0x00});
    f.insert(f.end(), ip.begin(), ip.end());
    return f;
}

TEST(ClassicPcapFile, ReadsBothByteOrdersAndResolutions) {
    struct Case {
        const char* name;
        std::uint32_t magic;
        bool bigEndian;
        std::uint32_t fraction;
        bool nanoseconds;
    };
    for (const Case& c : {Case{"LE µs", 0xa1b2c3d4, false, 250000, false}, Case{"BE µs", 0xa1b2c3d4, true, 250000, false},
                          Case{"LE ns", 0xa1b23c4d, false, 250000000, true},
                          Case{"BE ns", 0xa1b23c4d, true, 250000000, true}}) {
        SCOPED_TRACE(c.name);
        Bytes bytes = fileHeader(c.magic, c.bigEndian, 101);
        addRecord(bytes, ipv4UDP({1, 2, 3}), c.bigEndian, 7, c.fraction);
        const auto file = ClassicPcapFile::parse(bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->linkType, 101u);
        EXPECT_EQ(file->nanoseconds, c.nanoseconds);
        ASSERT_EQ(file->records.size(), 1u);
        EXPECT_DOUBLE_EQ(file->records[0].time, 7.25);
        EXPECT_EQ(file->records[0].bytes.size(), 31u);
    }
}

TEST(ClassicPcapFile, RefusesOtherFormatsAndFilesWithoutRecords) {
    Bytes pcapng{0x0a, 0x0d, 0x0d, 0x0a, 0x1c, 0, 0, 0, 0x4d, 0x3c, 0x2b, 0x1a};
    pcapng.resize(64, 0);
    const std::string text = "Dies ist keine Aufzeichnung, sondern ein Text.";
    const Bytes headerOnly = fileHeader(0xa1b2c3d4, false, 1);
    for (const Bytes& bytes : {pcapng, Bytes(text.begin(), text.end()), headerOnly, Bytes{}}) {
        EXPECT_FALSE(ClassicPcapFile::parse(bytes)) << bytes.size();
    }
}

TEST(ClassicPcapFile, RecordRunningPastTheEndEndsTheRecords) {
    Bytes bytes = fileHeader(0xa1b2c3d4, false, 101);
    addRecord(bytes, ipv4UDP({1}));
    addRecord(bytes, ipv4UDP({2}), false, 100, 0, 4000);  // claims more than the file holds
    addRecord(bytes, ipv4UDP({3}));
    bytes.insert(bytes.end(), {1, 2, 3});  // a cut record header
    const auto file = ClassicPcapFile::parse(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->records.size(), 1u);

    Bytes huge = fileHeader(0xa1b2c3d4, false, 101);
    addRecord(huge, ipv4UDP({1}), false, 1, 0, 0xffffffffu);
    ASSERT_TRUE(ClassicPcapFile::parse(huge));
    EXPECT_TRUE(ClassicPcapFile::parse(huge)->records.empty());
}

TEST(ClassicPcapFile, RawEthernetAndTaggedFramesGiveTheSameDatagram) {
    const Bytes payload{'M', 'A', 0, 1, 2};
    struct Case {
        const char* name;
        std::uint32_t linkType;
        Bytes packet;
    };
    for (const Case& c : {Case{"raw", 101, ipv4UDP(payload)}, Case{"ethernet", 1, ethernet(ipv4UDP(payload), false)},
                          Case{"vlan", 1, ethernet(ipv4UDP(payload), true)},
                          Case{"options", 101, ipv4UDP(payload, 0x46)}}) {
        SCOPED_TRACE(c.name);
        const auto udp = ClassicPcapFile::udp(ClassicPcapFile::Record{0, c.packet}, c.linkType);
        ASSERT_TRUE(udp);
        EXPECT_EQ(udp->sourceIP, "10.0.0.5");
        EXPECT_EQ(udp->destinationIP, "236.4.0.4");
        EXPECT_EQ(udp->sourcePort, 6000);
        EXPECT_EQ(udp->destinationPort, 29999);
        EXPECT_EQ(Bytes(udp->payload.begin(), udp->payload.end()), payload);
    }
}

TEST(ClassicPcapFile, DamagedOrForeignPacketsCarryNoDatagram) {
    Bytes longHeaderPastEnd = ipv4UDP({});  // header length 60 but only 28 bytes captured
    longHeaderPastEnd[0] = 0x4f;
    Bytes shortHeaderLength = ipv4UDP({1, 2, 3, 4, 5, 6, 7, 8, 9});
    shortHeaderLength[0] = 0x44;  // 16 bytes: below the minimum
    struct Case {
        const char* name;
        std::uint32_t linkType;
        Bytes packet;
    };
    for (const Case& c : {Case{"header length past the end", 101, longHeaderPastEnd},
                          Case{"header length below 20", 101, shortHeaderLength},
                          Case{"header length 0", 101, [] { Bytes p = ipv4UDP({1, 2, 3, 4, 5, 6, 7, 8}); p[0] = 0x40; return p; }()},
                          Case{"TCP", 101, ipv4UDP({1}, 0x45, 6)},
                          Case{"IPv6 nibble", 101, [] { Bytes p = ipv4UDP({1}); p[0] = 0x65; return p; }()},
                          Case{"shorter than 28 bytes", 101, [] { Bytes p = ipv4UDP({}); p.pop_back(); return p; }()},
                          Case{"frame shorter than its link header", 1, Bytes(10, 0x45)},
                          Case{"tagged frame cut in its tag", 1, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0, 0, 5}},
                          Case{"empty", 101, Bytes{}}}) {
        EXPECT_FALSE(ClassicPcapFile::udp(ClassicPcapFile::Record{0, c.packet}, c.linkType)) << c.name;
    }
}

}  // namespace
}  // namespace qv
