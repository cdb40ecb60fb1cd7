#include "NetCore/net/NetError.h"
#include "NetCore/net/UDPSocket.h"
#include "PacketInbox.h"
#include "PrivateNetwork.h"
#include "platform/SerialQueue.h"
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using qv::NetError;
using qv::UDPPacket;
using qv::UDPSocket;
using qv::test::PacketInbox;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A receiver on 127.0.0.1 with a port of the system's choosing. The inbox is declared first, so
// that it outlives the socket whose handler fills it.
struct Receiver {
    explicit Receiver(const std::string& label = "test") : socket(0, label, "127.0.0.1") {
        socket.start([this](const UDPPacket& packet) {
            if (socket.queue().isCurrent()) onQueue++;
            inbox.add(packet);
        });
    }
    PacketInbox inbox;
    std::atomic<int> onQueue{0};
    UDPSocket socket;
};

}  // namespace

TEST(NetError, DescriptionsAreTheGermanTexts) {
    EXPECT_STREQ(NetError::socket("Port 5 belegt: x").what(), "Netzwerkfehler: Port 5 belegt: x");
    EXPECT_EQ(NetError::socket("abc").text(), "abc");
    EXPECT_STREQ(NetError::protocolError("Antwort zu kurz").what(), "Antwort zu kurz");
    EXPECT_STREQ(NetError::timeout().what(), "Zeitüberschreitung");
    EXPECT_EQ(NetError::timeout().kind(), NetError::Kind::timeout);
}

TEST(UDPSocket, RoundTripReportsSenderInterfaceDestinationAndTime) {
    Receiver receiver;
    EXPECT_NE(receiver.socket.port(), 0);
    EXPECT_EQ(receiver.socket.queue().label(), "net.udp.test");

    const auto before = std::chrono::system_clock::now();
    UDPSocket::send(bytesOf("hallo"), "127.0.0.1", receiver.socket.port());
    const auto packets = receiver.inbox.waitFor(1);
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(packets.size(), 1u);
    const UDPPacket& packet = packets[0];
    EXPECT_EQ(packet.data, bytesOf("hallo"));
    EXPECT_EQ(packet.sourceIP, "127.0.0.1");
    EXPECT_NE(packet.sourcePort, 0);
    EXPECT_EQ(packet.interfaceIndex, ::if_nametoindex("lo"));
    EXPECT_EQ(packet.destination, "127.0.0.1");
    EXPECT_GE(packet.time, before);
    EXPECT_LE(packet.time, after);
    EXPECT_EQ(receiver.onQueue.load(), 1);
}

TEST(UDPSocket, SendFromBoundLeavesFromTheBoundPort) {
    Receiver receiver;
    UDPSocket sender(0, "sender", "127.0.0.1");
    sender.sendFromBound(bytesOf("x"), "127.0.0.1", receiver.socket.port());
    const auto packets = receiver.inbox.waitFor(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].sourcePort, sender.port());
}

TEST(UDPSocket, SendOutOfAGivenInterface) {
    Receiver receiver;
    UDPSocket::send(bytesOf("lo"), "127.0.0.1", receiver.socket.port(), ::if_nametoindex("lo"));
    ASSERT_EQ(receiver.inbox.waitFor(1).size(), 1u);
    // An interface that does not exist: the datagram must not leave through another one.
    UDPSocket::send(bytesOf("nirgends"), "127.0.0.1", receiver.socket.port(), 0x7FFFFFF0u);
    EXPECT_EQ(receiver.inbox.waitFor(2, 150ms).size(), 1u);
}

TEST(UDPSocket, DestinationThatIsNoDottedAddressIsAnErrorAndNothingIsSent) {
    Receiver receiver;
    UDPSocket bound(0, "bound", "127.0.0.1");
    for (const std::string host : {"10.0.0", "256.1.1.1", "", "localhost", "127.0.0.1 ", "1.2.3.4.5"}) {
        SCOPED_TRACE(host);
        try {
            UDPSocket::send(bytesOf("a"), host, receiver.socket.port());
            ADD_FAILURE() << "send did not throw";
        } catch (const NetError& error) {
            EXPECT_EQ(error.kind(), NetError::Kind::socket);
            EXPECT_EQ(std::string(error.what()), "Netzwerkfehler: ungültige Adresse " + host);
        }
        EXPECT_THROW(bound.sendFromBound(bytesOf("b"), host, receiver.socket.port()), NetError);
    }
    // Sent to 0.0.0.0, the datagrams would have reached this host's receiver.
    EXPECT_EQ(receiver.inbox.waitFor(1, 150ms).size(), 0u);
}

TEST(UDPSocket, LongDatagramIsCutTo2048Bytes) {
    Receiver receiver;
    std::vector<std::uint8_t> big(3000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    UDPSocket::send(big, "127.0.0.1", receiver.socket.port());
    const auto packets = receiver.inbox.waitFor(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].data, std::vector<std::uint8_t>(big.begin(), big.begin() + 2048));
}

TEST(UDPSocket, EmptyDatagramGivesNoPacketAndTheNextOneStillArrives) {
    PacketInbox inbox;
    UDPSocket receiver(0, "leer", "127.0.0.1");
    UDPSocket sender(0, "sender", "127.0.0.1");
    // Both datagrams wait in the socket before reception starts, the empty one first.
    sender.sendFromBound({}, "127.0.0.1", receiver.port());
    sender.sendFromBound(bytesOf("danach"), "127.0.0.1", receiver.port());
    usleep(20000);
    receiver.start([&](const UDPPacket& packet) { inbox.add(packet); });
    const auto packets = inbox.waitFor(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].data, bytesOf("danach"));
    EXPECT_EQ(inbox.waitFor(2, 100ms).size(), 1u);
}

TEST(UDPSocket, EveryWaitingDatagramIsDeliveredInOrder) {
    Receiver receiver;
    UDPSocket sender(0, "sender", "127.0.0.1");
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) sender.sendFromBound(bytesOf(std::to_string(i)), "127.0.0.1", receiver.socket.port());
    const auto packets = receiver.inbox.waitFor(count);
    ASSERT_EQ(packets.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(packets[i].data, bytesOf(std::to_string(i)));
    EXPECT_EQ(receiver.onQueue.load(), count);
}

TEST(UDPSocket, TwoSocketsBindTheSamePort) {
    UDPSocket first(0, "a", "127.0.0.1");
    EXPECT_NO_THROW(UDPSocket second(first.port(), "b", "127.0.0.1"));
}

// The forced buffer size needs CAP_NET_ADMIN; without it the system's maximum is granted. The
// kernel reports twice the size it was asked for.
TEST(UDPSocket, ReceiveBufferIsReadBack) {
    UDPSocket socket(0, "puffer", "127.0.0.1");
    if (::geteuid() == 0) EXPECT_GE(socket.receiveBufferSize(), 4 * 1024 * 1024);
    else EXPECT_GT(socket.receiveBufferSize(), 0);
    socket.close();
    EXPECT_EQ(socket.receiveBufferSize(), 0);
}

TEST(UDPSocket, PortHeldExclusivelyFailsWithPortText) {
    const qvtest::LoopbackSocket holder(SOCK_DGRAM);
    ASSERT_TRUE(holder.bound());
    const std::uint16_t port = holder.port();
    try {
        UDPSocket socket(port, "belegt", "127.0.0.1");
        ADD_FAILURE() << "bind did not fail";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::socket);
        EXPECT_EQ(error.text(), "Port " + std::to_string(port) + " ist bereits belegt");
        EXPECT_EQ(std::string(error.what()), "Netzwerkfehler: " + error.text());
    }
}

TEST(UDPSocket, CloseStopsReceptionAndIsHarmlessTwice) {
    Receiver receiver;
    UDPSocket sender(0, "sender", "127.0.0.1");
    EXPECT_TRUE(receiver.socket.isReceiving());
    for (int i = 0; i < 50; ++i) sender.sendFromBound(bytesOf("x"), "127.0.0.1", receiver.socket.port());
    receiver.socket.close();
    receiver.socket.close();
    EXPECT_EQ(receiver.socket.fd(), -1);
    EXPECT_FALSE(receiver.socket.isReceiving());
    receiver.socket.queue().sync([] {});  // a handler call that had begun before close is done
    const std::size_t seen = receiver.inbox.size();
    EXPECT_NO_THROW(receiver.socket.sendFromBound(bytesOf("y"), "127.0.0.1", sender.port()));
    receiver.socket.start([](const UDPPacket&) { ADD_FAILURE() << "handler after close"; });
    usleep(100000);
    EXPECT_EQ(receiver.inbox.size(), seen);
}

TEST(UDPSocket, ReleasingTheSocketFromItsOwnHandlerIsSafe) {
    auto socket = std::make_unique<UDPSocket>(0, "selbst", "127.0.0.1");
    std::atomic<bool> released{false};
    socket->start([&](const UDPPacket&) {
        if (socket) {
            socket.reset();
            released = true;
        }
    });
    UDPSocket::send(bytesOf("x"), "127.0.0.1", socket->port());
    for (int i = 0; i < 500 && !released; ++i) usleep(10000);
    EXPECT_TRUE(released.load());
}

TEST(UDPSocket, MulticastArrivesWithGroupAndInterface) {
    const auto skipped = qv::test::inPrivateNetwork([] {
        const unsigned lo = ::if_nametoindex("lo");
        PacketInbox inbox;
        UDPSocket receiver(0, "sacn");  // wildcard: only inside the private namespace
        receiver.start([&](const UDPPacket& packet) { inbox.add(packet); });
        EXPECT_FALSE(receiver.join("239.255.300.1", "127.0.0.1"));
        ASSERT_TRUE(receiver.join("239.255.0.1", "127.0.0.1"));

        UDPSocket::send(bytesOf("sacn"), "239.255.0.1", receiver.port(), lo);
        auto packets = inbox.waitFor(1);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].destination, "239.255.0.1");
        EXPECT_EQ(packets[0].interfaceIndex, lo);
        EXPECT_EQ(packets[0].data, bytesOf("sacn"));

        UDPSocket::send(bytesOf("unicast"), "127.0.0.1", receiver.port());
        packets = inbox.waitFor(2);
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[1].destination, "127.0.0.1");

        receiver.leave("239.255.0.1", "127.0.0.1");
        UDPSocket::send(bytesOf("weg"), "239.255.0.1", receiver.port(), lo);
        EXPECT_EQ(inbox.waitFor(3, 150ms).size(), 2u);
    });
    if (skipped) GTEST_SKIP() << *skipped;
}
