// The shared loopback server of the tests: every suite's stubs stand on it, so a server that never
// stops or a port that is not reported would make other tests hang or talk to the wrong peer.
#include "support/LoopbackConnect.h"
#include "support/LoopbackServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What arrives on `fd` within a bounded wait (empty when nothing does).
std::string receive(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 5000) != 1) return {};
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string{};
}

TEST(LoopbackServer, RunsTheSessionForEachConnectionInTurnAndNumbersThem) {
    qvtest::LoopbackServer server([](int client, int number) { qvtest::sendAll(client, std::to_string(number)); });
    ASSERT_TRUE(server.ok());
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(server.url(), "http://127.0.0.1:" + std::to_string(server.port()));
    for (const char* expected : {"0", "1"}) {
        const int fd = qvtest::connectFrom("127.0.0.1", server.port());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(receive(fd), expected);
        ::close(fd);
    }
    EXPECT_EQ(server.connections(), 2);
}

TEST(LoopbackServer, StoppingEndsASessionThatWaitsForItsClient) {
    std::atomic<bool> gaveUp{false};
    std::unique_ptr<qvtest::LoopbackServer> server;
    server = std::make_unique<qvtest::LoopbackServer>([&](int client, int) { gaveUp = !server->waitReadable(client); });
    const int fd = qvtest::connectFrom("127.0.0.1", server->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(qvtest::waitFor([&] { return server->connections() == 1; }, 5s, 5ms));
    server->stop();
    EXPECT_TRUE(gaveUp);
    server.reset();
    ::close(fd);
}

TEST(LoopbackServer, AfterItsLastConnectionNothingMoreIsAccepted) {
    qvtest::LoopbackServer::Options options;
    options.maxConnections = 1;
    options.acceptWindow = 5s;
    qvtest::LoopbackServer server([](int client, int) { qvtest::sendAll(client, "eins"); }, options);
    ASSERT_TRUE(server.ok());
    const int first = qvtest::connectFrom("127.0.0.1", server.port());
    ASSERT_GE(first, 0);
    EXPECT_EQ(receive(first), "eins");
    ::close(first);
    const int second = qvtest::connectFrom("127.0.0.1", server.port());  // lands in the queue, never served
    if (second >= 0) ::close(second);
    EXPECT_EQ(server.connections(), 1);
}

TEST(LoopbackServer, ADatagramServerRunsOnceOnItsBoundSocket) {
    qvtest::LoopbackServer::Options options;
    options.type = SOCK_DGRAM;
    qvtest::LoopbackServer server(
        [&](int fd, int) {
            while (server.waitReadable(fd)) {
                char buffer[64];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0) ::sendto(fd, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        },
        options);
    ASSERT_TRUE(server.ok());
    qvtest::LoopbackSocket client(SOCK_DGRAM);
    ASSERT_TRUE(client.bound());
    const sockaddr_in to = qvtest::loopbackAddress(server.port());
    ::sendto(client.fd(), "hallo", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    EXPECT_EQ(receive(client.fd()), "hallo");
}

TEST(LoopbackServer, AHeldPortIsReportedAndAFixedPortThatIsTakenIsNotOk) {
    qvtest::LoopbackSocket held;
    ASSERT_TRUE(held.bound());
    ASSERT_TRUE(held.listen(1));
    qvtest::LoopbackServer::Options options;
    options.port = held.port();
    qvtest::LoopbackServer second([](int, int) {}, options);
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.port(), 0);
    EXPECT_NE(qvtest::freeLoopbackPort(), 0);
}

}  // namespace
