// The real program as a test server under 200 slow connections from several loopback addresses and
// networks, each sending its request head a few bytes at a time: a browser's request and a paired
// client's signed request are still answered while they hold on.
#include "app/remote/RemoteProgramClient.h"
#include "app/web/TestServerProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

// Connections that send a request head slowly and never finish it; a connection the server closes
// is opened again at the next round, so the count stays at what the test asks for.
class SlowClients {
public:
    SlowClients(std::uint16_t port, int count) : port_(port), sockets_(static_cast<std::size_t>(count), -1) {
        thread_ = std::thread([this] { run(); });
    }
    ~SlowClients() {
        stop_ = true;
        thread_.join();
        for (const int fd : sockets_)
            if (fd >= 0) ::close(fd);
    }
    int rounds() const { return rounds_; }
    int reopened() const { return reopened_; }

private:
    // Sources in several addresses of several networks of 127.0.0.0/8, the browser's own among them.
    static std::string source(std::size_t i) {
        static const char* const sources[] = {"127.0.0.2", "127.0.0.3", "127.1.0.3", "127.1.0.4",
                                              "127.2.0.5", "127.3.0.6", "127.4.0.7", "127.5.0.8"};
        return sources[i % std::size(sources)];
    }
    int open(std::size_t i) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        // A connect that finds the backlog full gives up soon and is tried again next round.
        const timeval wait{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source(i).c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port_);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 ||
            ::send(fd, "GET /api/info HTTP/1.1\r\n", 24, MSG_NOSIGNAL) != 24) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // True when the server has closed the connection (or reset it).
    static bool closedByServer(int fd) {
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    void run() {
        const auto until = std::chrono::steady_clock::now() + 90s;  // bounded even if the test forgets to stop
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            for (std::size_t i = 0; i < sockets_.size() && !stop_; ++i) {
                int& fd = sockets_[i];
                if (fd >= 0 && closedByServer(fd)) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd < 0) {
                    fd = open(i);
                    if (fd >= 0 && rounds_ > 0) ++reopened_;
                    continue;
                }
                // One more header line, a byte at a time over the rounds.
                ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            ++rounds_;
            for (int i = 0; i < 5 && !stop_; ++i) std::this_thread::sleep_for(100ms);
        }
    }

    std::uint16_t port_;
    std::vector<int> sockets_;  // touched by the thread only, until it is joined
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::atomic<int> reopened_{0};
    std::thread thread_;
};

TEST(SlowClientsProgram, ABrowserAndAPairedClientAreAnsweredWhileTwoHundredSlowConnectionsHoldOn) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    SlowClients slow(server.port(), 200);
    // Every slow connection has been opened and fed at least twice.
    ASSERT_TRUE(waitFor([&] { return slow.rounds() >= 3; }, 60s));

    for (int i = 0; i < 5; ++i) {
        const auto info = server.get("/api/info");
        EXPECT_EQ(info.status, 200) << i;
        EXPECT_TRUE(nlohmann::json::parse(info.body, nullptr, false).contains("name")) << info.body;
        const auto signedCall = client.send("POST", "/api/v2/time", "{}");
        EXPECT_EQ(signedCall.status, 200) << i << " " << signedCall.body;
        EXPECT_EQ(nlohmann::json::parse(signedCall.body, nullptr, false).value("ok", false), true) << signedCall.body;
    }
    // The slow ones really were held to their share: the server closed some to make room.
    EXPECT_GT(slow.reopened(), 0);
}

}  // namespace
}  // namespace qvtest
