#include "core/modbus/ModbusError.h"
#include "core/net/TCPSocket.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

// A listening socket on 127.0.0.1 that accepts into its queue and never answers.
struct Listener {
    qvtest::LoopbackSocket socket;
    const int fd;
    const std::uint16_t port;
    explicit Listener(int backlog = 4) : fd(socket.fd()), port(socket.port()) { socket.listen(backlog); }
};

int intOption(int fd, int level, int name) {
    int value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, name, &value, &length);
    return value;
}

TEST(TCPSocket, ConnectedSocketIsBlockingWithoutNagleAndWithTimeouts) {
    Listener listener;
    const int fd = TCPSocket::connect("127.0.0.1", listener.port, 1.25);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_NODELAY), 1);
    timeval tv{};
    socklen_t length = sizeof tv;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_NEAR(tv.tv_usec, 250000, 4000);  // the kernel keeps it in jiffies
    ::getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 1);
    ::close(fd);
}

TEST(TCPSocket, NameOfTheLoopbackResolvesAndConnects) {
    Listener listener;
    const int fd = TCPSocket::connect("localhost", listener.port, 2);
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
}

TEST(TCPSocket, BindsToANamedAdapter) {
    Listener listener;
    int fd = -1;
    try {
        fd = TCPSocket::connect("127.0.0.1", listener.port, 1, std::string("lo"));
    } catch (const ModbusError& error) {
        GTEST_SKIP() << "binding to an adapter is not allowed here: " << error.what();
    }
    char name[32] = {};
    socklen_t length = sizeof name;
    ::getsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, &length);
    EXPECT_STREQ(name, "lo");
    ::close(fd);
}

TEST(TCPSocket, FailuresCarryTheirTexts) {
    try {
        TCPSocket::connect("127.0.0.1", 1, 1, std::string("qvnosuchif0"));
        FAIL() << "connected without the adapter";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error, ModbusError::connect("Adapter qvnosuchif0 ist nicht vorhanden"));
    }
    try {
        TCPSocket::connect("", 502, 1);
        FAIL() << "resolved an empty host";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error, ModbusError::resolve(""));
        EXPECT_STREQ(error.what(), "Host „“ konnte nicht aufgelöst werden");
    }
    try {
        TCPSocket::connect("999.1.2.3", 502, 1);
        FAIL() << "resolved a bad address";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error.kind(), ModbusError::Kind::resolve);
        EXPECT_EQ(error.detail(), "999.1.2.3");
    }
}

// A listener whose accept queue is full drops further connection attempts, so the connect runs
// into its time-out without leaving the machine.
TEST(TCPSocket, ConnectTimeoutNamesHostAndPort) {
    Listener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    ::poll(nullptr, 0, 50);  // let the handshakes settle
    try {
        const int fd = TCPSocket::connect("127.0.0.1", listener.port, 0.3);
        ::close(fd);
        for (int f : fillers) ::close(f);
        GTEST_SKIP() << "the kernel accepted the connection despite the full queue";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error, ModbusError::connect("Zeitüberschreitung (127.0.0.1:" + std::to_string(listener.port) +
                                              " nicht erreichbar)"));
    }
    for (int f : fillers) ::close(f);
}

}  // namespace
}  // namespace qv
