#include "NetCore/net/Ping.h"
#include "PrivateNetwork.h"

#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using qv::Ping;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ChecksumCase {
    Bytes bytes;
    std::uint16_t expected;
};

// An echo reply as the kernel delivers it: optionally behind a 20-byte IPv4 header.
Bytes reply(std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence, bool withIPHeader) {
    Bytes icmp = {type, 0, 0, 0, static_cast<std::uint8_t>(identifier >> 8), static_cast<std::uint8_t>(identifier),
                  static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence)};
    if (!withIPHeader) return icmp;
    Bytes datagram = {0x45, 0, 0, 28, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    datagram.insert(datagram.end(), icmp.begin(), icmp.end());
    return datagram;
}

std::vector<std::string> loopbackHosts(int third, int count) {
    std::vector<std::string> hosts;
    for (int i = 1; i <= count; ++i) hosts.push_back("127.0." + std::to_string(third) + "." + std::to_string(i));
    return hosts;
}

}  // namespace

TEST(Ping, ChecksumOfKnownVectors) {
    const std::vector<ChecksumCase> cases = {
        {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},  // the RFC 1071 example
        {{}, 0xFFFF},
        {{0x01}, 0xFEFF},                    // an odd byte is the high byte of a last word
        {{0x12, 0x34, 0x56}, 0x97CB},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},  // carries fold back
        {{0x80, 0x00, 0x80, 0x00, 0x00, 0x01}, 0xFFFD},  // 0x10001 folds to 0x0002
    };
    for (const auto& c : cases) EXPECT_EQ(Ping::checksum(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
}

TEST(Ping, EchoRequestLayout) {
    const Bytes message = Ping::echoRequest(0xABCD, 0x0102);
    ASSERT_EQ(message.size(), 25u);
    EXPECT_EQ(message[0], 8);
    EXPECT_EQ(message[1], 0);
    EXPECT_EQ((Bytes{message.begin() + 4, message.begin() + 8}), (Bytes{0xAB, 0xCD, 0x01, 0x02}));
    EXPECT_EQ(std::string(message.begin() + 8, message.end()), "Quorvantis-ping..");
    // A correct checksum makes the checksum over the whole message zero.
    EXPECT_EQ(Ping::checksum(message), 0);
    EXPECT_NE(message[2] | message[3], 0);
}

TEST(Ping, OwnReplyWithAndWithoutIPHeader) {
    struct Case {
        const char* what;
        Bytes datagram;
        bool own;
    };
    const Bytes plain = reply(0, 77, 1, false);
    Bytes shortHeader = reply(0, 77, 1, true);
    shortHeader[0] = 0x4F;  // claims a 60-byte header, longer than the datagram
    const std::vector<Case> cases = {
        {"without header", reply(0, 77, 1, false), true},
        {"behind 0x45 header", reply(0, 77, 9, true), true},
        {"other identifier", reply(0, 78, 1, false), false},
        {"other identifier behind header", reply(0, 76, 1, true), false},
        {"echo request, not reply", reply(8, 77, 1, false), false},
        {"seven bytes", Bytes(plain.begin(), plain.end() - 1), false},
        {"header length beyond data", shortHeader, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Ping::ownReply(c.datagram, 77), c.own) << c.what;
    EXPECT_EQ(Ping::replySequence(reply(0, 77, 513, true), 77), 513);
    EXPECT_EQ(Ping::replySequence(reply(0, 77, 513, true), 78), std::nullopt);
}

class LivePing : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto reason = Ping::unavailableReason()) GTEST_SKIP() << *reason;
    }
};

TEST_F(LivePing, LoopbackAnswers) {
    const auto time = Ping::ping("127.0.0.1", 2);
    ASSERT_TRUE(time.has_value());
    EXPECT_GE(*time, 0);
    EXPECT_EQ(Ping::ping("127.0.0", 0.2), std::nullopt);
}

TEST_F(LivePing, SweepSkipsUnparsableAndReportsDuplicatesOnce) {
    const auto results = Ping::sweep({"127.0.0.1", "kein-host", "127.0.0.2", "127.0.0.1"}, 0.3);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_TRUE(results.count("127.0.0.1"));
    EXPECT_TRUE(results.count("127.0.0.2"));
    EXPECT_TRUE(Ping::sweep({}, 1).empty());
}

TEST_F(LivePing, PacedSweepOfManyHostsGetsEveryAnswer) {
    const auto hosts = loopbackHosts(7, 70);  // 70 hosts: pauses before the 33rd and the 65th
    const auto results = Ping::sweep(hosts, 2);
    EXPECT_EQ(results.size(), hosts.size());
}

TEST_F(LivePing, ConcurrentPingsAndSweepsKeepApart) {
    auto sweepA = std::async(std::launch::async, [] { return Ping::sweep(loopbackHosts(8, 20), 2); });
    auto sweepB = std::async(std::launch::async, [] { return Ping::sweep(loopbackHosts(9, 20), 2); });
    auto single = std::async(std::launch::async, [] { return Ping::ping("127.0.10.1", 2); });
    const auto a = sweepA.get();
    const auto b = sweepB.get();
    EXPECT_TRUE(single.get().has_value());
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(b.size(), 20u);
    for (const auto& [host, time] : a) EXPECT_EQ(host.rfind("127.0.8.", 0), 0u) << host;
    for (const auto& [host, time] : b) EXPECT_EQ(host.rfind("127.0.9.", 0), 0u) << host;
}

// The kernel writes its own identifier into the requests of an unprivileged ICMP datagram
// socket; replies must still be recognised, and sockets kept apart.
TEST(Ping, DatagramSocketWithKernelIdentifier) {
    const auto skipped = qv::test::inPrivateNetwork([] {
        if (!qv::test::allowDatagramPing()) {
            GTEST_SKIP() << "ping_group_range im eigenen Namensraum nicht änderbar";
        }
        const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (probe < 0) GTEST_SKIP() << "keine ICMP-Datagramm-Sockets: " << std::strerror(errno);
        ::close(probe);
        auto sweep = std::async(std::launch::async, [] { return Ping::sweep(loopbackHosts(3, 66), 2); });
        EXPECT_TRUE(Ping::ping("127.0.0.1", 2).has_value());
        EXPECT_TRUE(Ping::ping("127.1.2.3", 2).has_value());
        EXPECT_EQ(sweep.get().size(), 66u);
    });
    if (skipped) GTEST_SKIP() << *skipped;
}
