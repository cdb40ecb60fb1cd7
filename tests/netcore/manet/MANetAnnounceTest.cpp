// MANet::parseAnnounce: acceptance of each generation, the field layouts of the message kinds, and
// the guards that keep a short datagram from being read past its end.
#include <gtest/gtest.h>

#include "NetCore/lighting/MANet.h"
#include "netcore/manet/MANetTestPackets.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using namespace manettest;
using V = MANet::Version;

Bytes changed(Bytes b, std::size_t at, std::uint8_t v) {
    b.at(at) = v;
    return b;
}

TEST(MANetParseAnnounce, MA2Acceptance) {
    const Bytes base = ma2(64, 1, 0x10);
    struct Case {
        const char* what;
        Bytes datagram;
        bool accepted;
    };
    const Case cases[] = {
        {"64 bytes", base, true},
        {"63 bytes", Bytes(base.begin(), base.end() - 1), false},
        {"empty", {}, false},
        {"device type 0", changed(base, 4, 0), false},
        {"device type 16", changed(base, 4, 16), false},
        {"device type 15", changed(base, 4, 15), true},
        {"byte 6 not 0", changed(base, 6, 1), false},
        {"byte 7 = 0x87", changed(base, 7, 0x87), false},
        {"byte 7 = 0x18", changed(base, 7, 0x18), true},
        {"byte 7 = 0x88", changed(base, 7, 0x88), true},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::parseAnnounce(c.datagram, V::ma2).has_value(), c.accepted) << c.what;
}

TEST(MANetParseAnnounce, MA2FullAnnouncementOfAConsole) {
    const auto a = MANet::parseAnnounce(consoleFullAnnouncement(), V::ma2);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->fullStatus);
    EXPECT_EQ(a->deviceType, 1);
    EXPECT_EQ(a->masterIP, "192.168.0.105");
    EXPECT_EQ(a->softwareVersion, "3.9.63.11");
    EXPECT_EQ(a->name, "Oberbeleuchter-Main");
    EXPECT_EQ(a->stationName, "Oberbeleuchter-Main");
    EXPECT_EQ(a->mac, "e4:4f:29:01:e7:98");
    EXPECT_EQ(a->netmask, "255.255.255.0");
    EXPECT_EQ(a->sessionSlot, 0);
    EXPECT_EQ(a->masterPriority, 2);
    EXPECT_EQ(a->sessionNumber, 1);
    EXPECT_EQ(a->kind(), "Pult");
    EXPECT_TRUE(a->nodePorts.empty());
    EXPECT_FALSE(a->joinedSession);
    EXPECT_TRUE(a->sessionName.empty());
}

TEST(MANetParseAnnounce, MA2FullAnnouncementVariants) {
    struct Case {
        const char* what;
        Bytes datagram;
        std::string masterIP;
        std::optional<int> sessionNumber;
        std::optional<int> masterPriority;
        std::optional<int> sessionSlot;
        bool full;
    };
    auto with = [](std::initializer_list<std::pair<std::size_t, std::uint8_t>> edits, std::size_t length = 128) {
        Bytes b = consoleFullAnnouncement();
        b.resize(length, 0);
        for (auto [at, v] : edits) b.at(at) = v;
        return b;
    };
    const Case cases[] = {
        {"no master", with({{28, 0}, {29, 0}, {30, 0}, {31, 0}}), "", std::nullopt, 2, 0, true},
        {"broadcast master", with({{28, 255}, {29, 255}, {30, 255}, {31, 255}}), "", std::nullopt, 2, 0, true},
        {"kind 0xB4, 120 bytes", with({{8, 0xB4}}, 120), "192.168.0.105", 1, std::nullopt, 0, true},
        {"slot flag clear", with({{12, 0x00}}), "192.168.0.105", 1, 2, std::nullopt, true},
        {"slot 255", with({{52, 255}}), "192.168.0.105", 1, 2, std::nullopt, true},
        {"session number 0", with({{35, 0}}), "192.168.0.105", std::nullopt, 2, 0, true},
        // Shorter than a full announcement: only the header-wide fields and the priority.
        {"kind 0xB0, 119 bytes", with({}, 119), "192.168.0.105", 1, 2, std::nullopt, false},
        {"kind 0xB4, 119 bytes", with({{8, 0xB4}}, 119), "192.168.0.105", 1, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = MANet::parseAnnounce(c.datagram, V::ma2);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->masterIP, c.masterIP);
        EXPECT_EQ(a->sessionNumber, c.sessionNumber);
        EXPECT_EQ(a->masterPriority, c.masterPriority);
        EXPECT_EQ(a->sessionSlot, c.sessionSlot);
        EXPECT_EQ(a->fullStatus, c.full);
        EXPECT_EQ(a->name.empty(), !c.full);
    }
}

TEST(MANetParseAnnounce, MA2TextFieldWithAForeignByteIsDropped) {
    for (std::uint8_t bad : {std::uint8_t{0x0A}, std::uint8_t{0xC3}, std::uint8_t{0x7F}}) {
        Bytes b = consoleFullAnnouncement();
        b[69 + 5] = bad;
        const auto a = MANet::parseAnnounce(b, V::ma2);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->name, "") << int(bad);
        EXPECT_EQ(a->stationName, std::optional<std::string>("")) << "present even when empty";
        EXPECT_EQ(a->mac, "e4:4f:29:01:e7:98") << "the other fields are still read";
        EXPECT_EQ(a->softwareVersion, "3.9.63.11");
    }
    // A foreign byte after the terminating zero does not matter; spaces are trimmed.
    Bytes b = consoleFullAnnouncement();
    std::fill(b.begin() + 69, b.begin() + 101, 0);
    putText(b, 69, "  MA Main ");
    b[81] = 0xC3;
    EXPECT_EQ(MANet::parseAnnounce(b, V::ma2)->name, "MA Main");
}

TEST(MANetParseAnnounce, MA2SessionNameMessage) {
    struct Case {
        std::uint8_t deviceType;
        std::string sessionName;
        std::optional<int> sessionNumber;
    };
    const Case cases[] = {{1, "SIM-Show", 4}, {2, "", 4}, {6, "", std::nullopt}};
    for (const auto& c : cases) {
        Bytes b = ma2(80, c.deviceType, 0x38);
        put(b, 28, {10, 0, 0, 5});
        b[35] = 4;
        putText(b, 54, "SIM-Show");
        const auto a = MANet::parseAnnounce(b, V::ma2);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->sessionName, c.sessionName) << int(c.deviceType);
        EXPECT_EQ(a->sessionNumber, c.sessionNumber) << int(c.deviceType);
    }
    // A field without its terminating zero ends with the datagram.
    Bytes b = ma2(64, 1, 0x38);
    putText(b, 54, "SIM-Show12");
    EXPECT_EQ(MANet::parseAnnounce(b, V::ma2)->sessionName, "SIM-Show12");
}

TEST(MANetParseAnnounce, MA2PriorityMessageAndOtherKinds) {
    struct Case {
        std::uint8_t deviceType;
        std::uint8_t kind;
        std::optional<int> priority;
        std::optional<int> sessionNumber;
    };
    const Case cases[] = {
        {1, 0x58, 3, 9}, {2, 0x58, 3, 9}, {4, 0x58, std::nullopt, std::nullopt},
        {1, 0xB0, 3, 9},  // short 0xB0: falls to the other kinds
        {2, 0x10, std::nullopt, 9}, {6, 0x10, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Bytes b = ma2(64, c.deviceType, c.kind);
        b[11] = 3;
        b[35] = 9;
        put(b, 28, {10, 0, 0, 5});
        const auto a = MANet::parseAnnounce(b, V::ma2);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->masterPriority, c.priority) << int(c.deviceType) << "/" << int(c.kind);
        EXPECT_EQ(a->sessionNumber, c.sessionNumber) << int(c.deviceType) << "/" << int(c.kind);
        EXPECT_EQ(a->masterIP, "10.0.0.5");
        EXPECT_FALSE(a->fullStatus);
    }
}

TEST(MANetParseAnnounce, MA2NodeJoin) {
    FakeClock fake;
    ScopedClock use(fake);
    Bytes b = ma2(70, 6, 0x58);
    put(b, 28, {10, 0, 0, 9});
    b[48] = 5;
    put(b, 56, {0x00, 0x0A, 0x0B, 0xC0, 0xFF, 0xEE});

    const auto shortOne = MANet::parseAnnounce(Bytes(b.begin(), b.begin() + 69), V::ma2);
    ASSERT_TRUE(shortOne);
    MANet::Announce expected;
    expected.deviceType = 6;
    expected.masterIP = "10.0.0.9";
    EXPECT_EQ(*shortOne, expected) << "69 bytes: nothing but type and master";

    const auto a = MANet::parseAnnounce(b, V::ma2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->joinedSession, 5);
    EXPECT_EQ(a->joinedAt, fake.now());
    EXPECT_EQ(a->joinedPeers, std::vector<std::string>{"00:0a:0b:c0:ff:ee"});
    EXPECT_FALSE(a->masterPriority);
}

TEST(MANetParseAnnounce, MA2NodePorts) {
    struct Case {
        std::size_t length;
        std::size_t ports;
    };
    const Case cases[] = {{215, 0}, {216, 1}, {223, 1}, {224, 2}, {335, 15}, {336, 16}, {400, 16}};
    for (const auto& c : cases) {
        Bytes b = ma2(c.length, 6, 0xB0);
        for (std::size_t k = 0; k < 16 && 216 + 8 * k <= c.length; ++k) {
            b[208 + 8 * k] = k % 2 == 0 ? 1 : 0;
            b[210 + 8 * k] = static_cast<std::uint8_t>(k);
        }
        const auto a = MANet::parseAnnounce(b, V::ma2);
        ASSERT_TRUE(a);
        ASSERT_EQ(a->nodePorts.size(), c.ports) << c.length;
        for (std::size_t k = 0; k < c.ports; ++k) {
            EXPECT_EQ(a->nodePorts[k].port, static_cast<int>(k) + 1);
            EXPECT_EQ(a->nodePorts[k].active, k % 2 == 0);
            EXPECT_EQ(a->nodePorts[k].universe, static_cast<int>(k) + 1);
        }
        EXPECT_FALSE(a->masterPriority) << "nodes carry no priority";
    }
    struct UniverseCase {
        std::uint8_t lo, hi;
        int universe;
    };
    for (const auto& u : {UniverseCase{0, 0, 1}, UniverseCase{0xFF, 0xFF, 65536}, UniverseCase{0x01, 0x02, 0x0202}}) {
        Bytes b = ma2(216, 6, 0xB0);
        put(b, 210, {u.lo, u.hi});
        EXPECT_EQ(MANet::parseAnnounce(b, V::ma2)->nodePorts.at(0).universe, u.universe);
    }
    // Only nodes have ports.
    EXPECT_TRUE(MANet::parseAnnounce(ma2(400, 1, 0xB0), V::ma2)->nodePorts.empty());
}

TEST(MANetParseAnnounce, MA3Acceptance) {
    Bytes bs(36, 0);
    bs[0] = 'B';
    bs[1] = 'S';
    for (std::size_t i = 0; i < 8; ++i) bs[28 + i] = static_cast<std::uint8_t>(0xA0 + i);
    struct Case {
        const char* what;
        Bytes datagram;
        bool accepted;
    };
    const Case cases[] = {
        {"36 bytes", bs, true},
        {"35 bytes", Bytes(bs.begin(), bs.end() - 1), false},
        {"first byte 0x43", changed(bs, 0, 0x43), false},
        {"second byte 0x54", changed(bs, 1, 0x54), false},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::parseAnnounce(c.datagram, V::ma3).has_value(), c.accepted) << c.what;

    MANet::Announce onlySession;
    onlySession.sessionID = "a0a1a2a3a4a5a6a7";
    EXPECT_EQ(*MANet::parseAnnounce(bs, V::ma3), onlySession);
    Bytes other = bs;
    other.resize(216, 'x');
    other[2] = 7;
    EXPECT_EQ(*MANet::parseAnnounce(other, V::ma3), onlySession) << "byte 2 = 7 is no detailed announcement";
    Bytes shortDetailed = bs;
    shortDetailed.resize(215, 'x');
    shortDetailed[2] = 8;
    EXPECT_EQ(*MANet::parseAnnounce(shortDetailed, V::ma3), onlySession) << "215 bytes";
    // The generations do not mix.
    EXPECT_FALSE(MANet::parseAnnounce(bs, V::ma2));
    EXPECT_FALSE(MANet::parseAnnounce(consoleFullAnnouncement(), V::ma3));
}

TEST(MANetParseAnnounce, MA3DetailedAnnouncement) {
    Bytes b = ma3Detailed(240);
    put(b, 28, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    put(b, 40, {0x5B, 0x3C, 0x02, 0x02});
    b[14] = 20;
    putText(b, 56, "FOH Session");
    putText(b, 88, "unused");
    putText(b, 120, "Tour 2026 v3");
    putText(b, 184, "grandMA3 full-size");
    put(b, 224, {0x00, 0x50, 0xC2, 0x00, 0x00, 0x01});
    const auto a = MANet::parseAnnounce(b, V::ma3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sessionID, "123456789abcdef0");
    EXPECT_EQ(a->softwareVersion, "2.2.60.91");
    EXPECT_EQ(a->name, "grandMA3 full-size");
    EXPECT_EQ(a->stationName, "grandMA3 full-size");
    EXPECT_EQ(a->sessionName, "FOH Session");
    EXPECT_EQ(a->showfile, "Tour 2026 v3");
    EXPECT_EQ(a->mac, "00:50:c2:00:00:01");
    EXPECT_EQ(a->deviceType, 1);
    EXPECT_EQ(a->kind(), "Pult");
    EXPECT_TRUE(a->masterIP.empty());
    EXPECT_FALSE(a->fullStatus);
    EXPECT_FALSE(a->sessionNumber);
    EXPECT_FALSE(a->masterPriority);
}

TEST(MANetParseAnnounce, MA3Variants) {
    // All-zero session: the name of the session sits at 88.
    Bytes b = ma3Detailed(216);
    putText(b, 56, "Station 56");
    putText(b, 88, "Session 88");
    putText(b, 184, "grandMA3 onPC");
    b[14] = 21;
    auto a = MANet::parseAnnounce(b, V::ma3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sessionID, "0000000000000000");
    EXPECT_EQ(a->sessionName, "Session 88");
    EXPECT_EQ(a->deviceType, 0);
    EXPECT_EQ(a->kind(), "onPC");
    EXPECT_TRUE(a->mac.empty()) << "216 bytes hold no MAC";

    // An empty name at 184 is taken from 56; the announced name stays empty.
    std::fill(b.begin() + 184, b.end(), 0);
    a = MANet::parseAnnounce(b, V::ma3);
    EXPECT_EQ(a->name, "Station 56");
    EXPECT_EQ(a->stationName, std::optional<std::string>(""));

    struct TypeCase {
        std::uint8_t code;
        int deviceType;
    };
    for (auto [code, type] : {TypeCase{20, 1}, TypeCase{22, 1}, TypeCase{40, 2}, TypeCase{41, 2}, TypeCase{62, 6},
                              TypeCase{65, 6}, TypeCase{21, 0}, TypeCase{1, 0}}) {
        b[14] = code;
        EXPECT_EQ(MANet::parseAnnounce(b, V::ma3)->deviceType, type) << int(code);
    }

    // A MAC of zeros is no MAC; 229 bytes are too few for one.
    Bytes withMac = ma3Detailed(230);
    EXPECT_TRUE(MANet::parseAnnounce(withMac, V::ma3)->mac.empty());
    withMac[229] = 1;
    EXPECT_EQ(MANet::parseAnnounce(withMac, V::ma3)->mac, "00:00:00:00:00:01");
    withMac.resize(229);
    EXPECT_TRUE(MANet::parseAnnounce(withMac, V::ma3)->mac.empty());
}

// Every prefix of the largest announcements is either rejected or decoded from what is present.
TEST(MANetParseAnnounce, EveryTruncationIsSafe) {
    Bytes node = ma2(400, 6, 0xB0);
    std::fill(node.begin() + 9, node.end(), 0x41);
    node[12] = 0xFF;
    Bytes console = consoleFullAnnouncement();
    Bytes join = ma2(70, 6, 0x58);
    Bytes ma3 = ma3Detailed(240);
    std::fill(ma3.begin() + 3, ma3.end(), 0x42);
    for (const auto& [datagram, version, minimum] :
         {std::tuple{node, V::ma2, 64u}, std::tuple{console, V::ma2, 64u}, std::tuple{join, V::ma2, 64u},
          std::tuple{ma3, V::ma3, 36u}}) {
        for (std::size_t n = 0; n <= datagram.size(); ++n) {
            const auto a = MANet::parseAnnounce(std::span(datagram).first(n), version);
            EXPECT_EQ(a.has_value(), n >= minimum) << n;
        }
    }
}

}  // namespace
}  // namespace qv
