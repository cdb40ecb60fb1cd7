// Polling one board over TCP against a scripted peer on [::1]:7373: complete answers, the length
// prefix check, short answers, the size cap, the overall deadline and the connection failures.
// Each test runs in a network namespace of its own where possible, so the fixed port is free.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BoardFixtures.h"
#include "BoardPacketDecoder.h"
#include "BoardPeer.h"
#include "NetCore/net/NetError.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "support/IsolatedNetwork.h"

namespace T = qv::Tovrelindax;
using boardtest::BoardPeer;

namespace {

std::vector<std::uint8_t> prefixed(const std::vector<std::uint8_t>& packet, int width, std::int64_t adjust = 0) {
    const auto length = static_cast<std::uint32_t>(static_cast<std::int64_t>(packet.size()) + width + adjust);
    std::vector<std::uint8_t> out;
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

T::Rack board(int udpVersion) {
    T::Rack rack;
    rack.mac = "001a2b3c4d5e";
    rack.udpVersion = udpVersion;
    rack.ipv6 = "::1";
    return rack;
}

class TovrelindaxExchange : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto reason = qvtest::isolateNetwork({T::port}); !reason.empty()) GTEST_SKIP() << reason;
    }
};

#define SKIP_UNLESS_LISTENING(peer) \
    if (!(peer).unusable().empty()) GTEST_SKIP() << (peer).unusable()

TEST_F(TovrelindaxExchange, CompleteAnswerEndsTheExchangeWhileTheBoardStaysConnected) {
    const auto answer = prefixed(boardtest::hex(boardtest::monitoringPacket(3)), 4);
    BoardPeer peer([&](BoardPeer& self, int client) {
        BoardPeer::send(client, answer);
        self.waitForClose(client, std::chrono::seconds(20));  // keeps the connection open
    });
    SKIP_UNLESS_LISTENING(peer);

    T::setNextRequestID(7);
    const auto data = T::fetchMonitoring(board(3), 10.0);
    EXPECT_EQ(data.channels.size(), 2u);
    EXPECT_EQ(data.inputs.size(), 21u);
    EXPECT_EQ(peer.lastRequest(), boardtest::hex("0d 00 07 07 00 00 00 00 1a 2b 3c 4d 5e"));
}

TEST_F(TovrelindaxExchange, AnswersThatFailTheLengthCheckOrAreNoMonitoringData) {
    const auto packet = boardtest::hex(boardtest::monitoringPacket(1));
    const struct {
        const char* name;
        int udpVersion;
        std::vector<std::uint8_t> answer;
        bool succeeds;
        T::ParseError::Kind kind = T::ParseError::Kind::tooShort;
    } cases[] = {
        {"2-byte prefix, exact", 1, prefixed(packet, 2), true},
        {"2-byte prefix one too long", 1, prefixed(packet, 2, 1), false},
        {"2-byte prefix one too short", 1, prefixed(packet, 2, -1), false},
        // The length matches, but the packet then starts with the prefix's zero bytes.
        {"4-byte prefix read as 2 bytes", 1, prefixed(packet, 4), false, T::ParseError::Kind::unknownVersion},
        {"more bytes than the 4-byte prefix announces", 2, [&] {
             auto a = prefixed(packet, 4);
             a.insert(a.end(), {1, 2, 3, 4, 5});
             return a;
         }(), false},
        {"cut short", 3, [&] {
             auto a = prefixed(packet, 4);
             a.resize(a.size() / 2);
             return a;
         }(), false},
        {"only one byte", 3, {0x05}, false},
        {"nothing, closed at once", 3, {}, false},
        {"an announcement instead", 3, prefixed(boardtest::hex(boardtest::rackHead()), 4), false},
        {"another answer type", 3, prefixed(boardtest::hex("01 03 00 1e 01 00 00 00"), 4), false},
    };
    for (const auto& c : cases) {
        BoardPeer peer([&](BoardPeer&, int client) { BoardPeer::send(client, c.answer); });  // then closes
        SKIP_UNLESS_LISTENING(peer);
        if (c.succeeds) {
            EXPECT_EQ(T::fetchMonitoring(board(c.udpVersion), 10.0).channels.size(), 2u) << c.name;
            continue;
        }
        try {
            T::fetchMonitoring(board(c.udpVersion), 10.0);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const T::ParseError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
}

TEST_F(TovrelindaxExchange, RawAnswerIncludesThePrefixAndAClosedSilenceIsEmpty) {
    BoardPeer peer([](BoardPeer&, int client) { BoardPeer::send(client, {9, 0, 0, 0, 1, 2}); });
    SKIP_UNLESS_LISTENING(peer);
    const auto payload = T::request(T::Command::getMonitoringData, "001a2b3c4d5e").bytes;
    EXPECT_EQ(T::tcpExchange("::1", 0, payload, 10.0), (std::vector<std::uint8_t>{9, 0, 0, 0, 1, 2}));
}

TEST_F(TovrelindaxExchange, AnAnswerBeyondTheLimitIsCutOff) {
    BoardPeer peer([](BoardPeer& self, int client) {
        // A length prefix that promises a huge answer, then bytes until the client gives up.
        std::vector<std::uint8_t> chunk(64 * 1024, 0xAB);
        chunk[0] = 0xFF, chunk[1] = 0xFF, chunk[2] = 0xFF, chunk[3] = 0x7F;
        for (int i = 0; i < 64 && !self.stopping(); ++i)
            if (!BoardPeer::send(client, chunk)) return;
    });
    SKIP_UNLESS_LISTENING(peer);
    try {
        T::fetchMonitoring(board(3), 30.0);
        ADD_FAILURE() << "no failure";
    } catch (const qv::NetError& error) {
        EXPECT_EQ(error.kind(), qv::NetError::Kind::protocolError);
        EXPECT_STREQ(error.what(), "Antwort zu groß");
    }
}

TEST_F(TovrelindaxExchange, ADrippingBoardCannotHoldTheExchangeBeyondItsTimeOut) {
    constexpr int drips = 200;  // a byte every 50 ms: far longer than the time-out
    BoardPeer peer([](BoardPeer& self, int client) {
        for (int i = 0; i < drips && !self.stopping(); ++i) {
            if (!BoardPeer::send(client, {0x01})) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    SKIP_UNLESS_LISTENING(peer);
    const auto payload = T::request(T::Command::getMonitoringData, "001a2b3c4d5e").bytes;
    const auto answer = T::tcpExchange("::1", 0, payload, 0.5);
    EXPECT_FALSE(answer.empty());
    EXPECT_LT(answer.size(), static_cast<std::size_t>(drips)) << "the exchange waited for every drip";
    // The poll sees the cut-off answer as short.
    EXPECT_THROW(T::fetchMonitoring(board(3), 0.5), T::ParseError);
}

TEST_F(TovrelindaxExchange, ASilentBoardIsATimeOut) {
    BoardPeer peer([](BoardPeer& self, int client) { self.waitForClose(client, std::chrono::seconds(20)); });
    SKIP_UNLESS_LISTENING(peer);
    for (double timeout : {0.3, 0.0}) {
        try {
            T::fetchMonitoring(board(3), timeout);
            ADD_FAILURE() << "no failure";
        } catch (const qv::NetError& error) {
            EXPECT_EQ(error.kind(), qv::NetError::Kind::timeout) << timeout;
        }
    }
}

TEST_F(TovrelindaxExchange, AddressAndConnectionFailures) {
    const std::vector<std::uint8_t> payload(11, 0);
    try {
        T::tcpExchange("fe80::zz%eth0", 2, payload, 1.0);
        ADD_FAILURE() << "no failure";
    } catch (const qv::NetError& error) {
        EXPECT_EQ(error.kind(), qv::NetError::Kind::protocolError);
        EXPECT_STREQ(error.what(), "Ungültige IPv6-Adresse fe80::zz%eth0");
    }
    try {
        T::tcpExchange("::1%irgendwas", 0, payload, 1.0);  // nobody listens; the zone text is not used
        ADD_FAILURE() << "no failure";
    } catch (const qv::NetError& error) {
        EXPECT_EQ(error.kind(), qv::NetError::Kind::protocolError);
        EXPECT_EQ(std::string(error.what()).rfind("Verbindung zu ::1%irgendwas fehlgeschlagen: ", 0), 0u)
            << error.what();
    }
}

TEST_F(TovrelindaxExchange, TheZoneTextIsIgnoredWhenConnecting) {
    BoardPeer peer([](BoardPeer&, int client) { BoardPeer::send(client, {4, 0, 0, 0}); });
    SKIP_UNLESS_LISTENING(peer);
    EXPECT_EQ(T::tcpExchange("::1%irgendwas", 0, std::vector<std::uint8_t>(11, 0), 10.0).size(), 4u);
}

}  // namespace
