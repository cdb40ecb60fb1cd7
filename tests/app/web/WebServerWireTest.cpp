// Both web servers at the socket level on loopback: every wire limit, the share per peer, running
// out of descriptors, and that every descriptor is given back.
#include "Quorvantis/web/HTTPServer.h"
#include "Quorvantis/web/HTTPWireSelfTest.h"
#include "Quorvantis/web/POSIXHTTPServer.h"
#include "core/net/TCPFinisher.h"

#include <gtest/gtest.h>

#include "support/LoopbackConnect.h"
#include "support/WaitFor.h"
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

HTTPResponse testHandler(const HTTPRequest& request) {
    if (request.path == "/api/big") {
        HTTPResponse response;
        response.body = HTTPWireSelfTest::body();
        return response;
    }
    return HTTPResponse::json(nlohmann::json{{"ok", true}, {"path", request.path}});
}

// One server kind as the tests see it.
struct Running {
    std::shared_ptr<void> server;
    std::function<int()> open;
    std::uint16_t port = 0;
};

struct Kind {
    const char* name;
    double readLimit;  // how long an incomplete request may take at most
    std::function<Running()> start;
};

const Kind kinds[] = {
    {"Listener", 10,
     [] {
         auto server = std::make_shared<HTTPServer>(testHandler);
         server->start(0, std::vector<std::string>{"127.0.0.1"}, {});
         return Running{server, [server] { return server->open(); }, server->port()};
     }},
    {"Socket", 1,
     [] {
         auto server = std::make_shared<POSIXHTTPServer>(testHandler, 1, 2, TCPWire::Limits{2, 3, 1, 1048576});
         server->start(0, std::vector<std::string>{"127.0.0.1"}, {});
         return Running{server, [server] { return server->open(); }, server->port()};
     }},
};

using qvtest::connectFrom;

bool sendText(int fd, const std::string& text) {
    return TCPWire::sendAll(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 10, 30);
}

struct Received {
    std::string bytes;
    bool closed = false;  // the server ended the connection (end of stream or reset)
    int status() const { return bytes.size() > 12 ? std::atoi(bytes.c_str() + 9) : 0; }
    std::string body() const {
        const auto at = bytes.find("\r\n\r\n");
        return at == std::string::npos ? "" : bytes.substr(at + 4);
    }
};

// Reads until the server closes or `seconds` pass.
Received readUntilClosed(int fd, double seconds) {
    Received received;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[65536];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received.bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            received.closed = true;
            break;
        }
    }
    return received;
}

Received httpExchange(std::uint16_t port, const std::string& request, const char* source = "127.0.0.1") {
    const int fd = connectFrom(source, port);
    if (fd < 0) return {};
    sendText(fd, request);
    auto received = readUntilClosed(fd, 15);
    ::close(fd);
    return received;
}

// Waits up to `seconds` for a condition; the loop is bounded, the outcome is asserted by the caller.
bool eventually(const std::function<bool()>& condition, double seconds) {
    return qvtest::waitFor(condition,
                           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)),
                           std::chrono::milliseconds(20));
}

int openDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count - 1;  // the directory stream itself
}

class WebServerWire : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        running = GetParam().start();
        ASSERT_NE(running.port, 0);
    }
    void TearDown() override {
        for (const int fd : clients)
            if (fd >= 0) ::close(fd);
    }
    Running running;
    std::vector<int> clients;
};

TEST_P(WebServerWire, AnswersAndCloses) {
    const auto answer = httpExchange(running.port, "GET /x?y=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(answer.closed);
    EXPECT_EQ(answer.status(), 200);
    EXPECT_EQ(nlohmann::json::parse(answer.body()), (nlohmann::json{{"ok", true}, {"path", "/x"}}));
    EXPECT_NE(answer.bytes.find("\r\nConnection: close\r\n"), std::string::npos);
}

TEST_P(WebServerWire, MalformedHeadsAre400) {
    const std::string expected = (nlohmann::json{{"error", "ungültige Anfrage"}}).dump();
    for (const std::string& request :
         {std::string(16385, 'a'), "GET / HTTP/1.1\r\nX: " + std::string(16384, 'a') + "\r\n\r\n",
          std::string("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nContent-Length: \r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nContent-Length: 10x\r\n\r\n"),
          // Framing another reader could take differently; the body is there, so only the
          // server's refusal can explain the 400.
          std::string("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 0\r\n\r\nabc"),
          std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc"),
          // A bare LF is answered at once, not after the read deadline.
          std::string("GET / HTTP/1.1\nHost: 127.0.0.1\n\n")}) {
        const auto answer = httpExchange(running.port, request);
        EXPECT_EQ(answer.status(), 400) << request.substr(0, 60);
        EXPECT_EQ(answer.body(), expected);
    }
}

TEST_P(WebServerWire, AnnouncedBodyOverTheLimitIs413WithTheHead) {
    // No body byte is sent and the connection stays open: the answer comes from the head alone.
    const int fd = connectFrom("127.0.0.1", running.port);
    clients.push_back(fd);
    ASSERT_TRUE(sendText(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000001\r\n\r\n"));
    const auto answer = readUntilClosed(fd, 15);
    EXPECT_EQ(answer.status(), 413);
    EXPECT_EQ(answer.body(), (nlohmann::json{{"error", "zu groß"}}.dump()));
}

TEST_P(WebServerWire, TransferEncodingIs501AndNeverReachesTheHandler) {
    for (const std::string& request :
         {std::string("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"),
          std::string("POST /x HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")}) {
        const auto answer = httpExchange(running.port, request);
        EXPECT_EQ(answer.status(), 501) << request.substr(0, 60);
        EXPECT_NE(answer.bytes.find("HTTP/1.1 501 Not Implemented\r\n"), std::string::npos);
        EXPECT_EQ(answer.body(), (nlohmann::json{{"error", "nicht unterstützt"}}.dump()));
    }
}

TEST_P(WebServerWire, TooLargeRequestGets413Intact) {
    // The length passes the head check, but head and body together exceed 2,000,000 bytes; the
    // client sends all of it before reading, so unread bytes are still arriving at the answer.
    const auto answer = httpExchange(running.port, "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n" +
                                                   std::string(2000000, 'b'));
    EXPECT_EQ(answer.status(), 413);
    EXPECT_EQ(answer.body(), (nlohmann::json{{"error", "zu groß"}}.dump()));
}

TEST_P(WebServerWire, LargeAnswerSurvivesUnreadSurplusBytes) {
    const auto fetched = HTTPWireSelfTest::fetch(running.port, 65536, true, "/api/big");
    EXPECT_TRUE(fetched.ok) << fetched.got << " " << fetched.note;
}

TEST_P(WebServerWire, IdleAndTricklingClientsAreCutWithoutAnswer) {
    const int idle = connectFrom("127.0.0.1", running.port);
    const int trickling = connectFrom("127.0.0.1", running.port);
    ASSERT_TRUE(sendText(trickling, "GET /x HTTP/1.1\r\n"));
    Received trickled;
    std::thread trickler([&] {
        const auto end = Clock::now() + std::chrono::duration<double>(GetParam().readLimit + 10);
        while (Clock::now() < end) {
            if (::send(trickling, "X", 1, MSG_NOSIGNAL) != 1) break;
            const auto got = readUntilClosed(trickling, 0.2);
            if (got.closed) {
                trickled = got;
                break;
            }
        }
    });
    const auto idleResult = readUntilClosed(idle, GetParam().readLimit + 10);
    trickler.join();
    EXPECT_TRUE(idleResult.closed);
    EXPECT_EQ(idleResult.bytes, "");
    EXPECT_TRUE(trickled.closed);
    EXPECT_EQ(trickled.bytes, "");
    ::close(idle);
    ::close(trickling);
    EXPECT_TRUE(eventually([&] { return running.open() == 0; }, 5));
}

TEST_P(WebServerWire, EightyIdleSocketsDoNotStopALaterRequest) {
    for (int i = 0; i < 80; ++i) clients.push_back(connectFrom("127.0.0.1", running.port));
    // Each is closed by the server: at once beyond the limits, else at its deadline.
    for (const int fd : clients) EXPECT_TRUE(readUntilClosed(fd, GetParam().readLimit + 10).closed);
    EXPECT_TRUE(eventually([&] { return running.open() == 0; }, 5));
    EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n").status(), 200);
}

TEST_P(WebServerWire, APeerAtItsShareIsRefusedWhileItsNetworkMakesRoom) {
    for (int i = 0; i < ConnectionSlots::maxPerPeer; ++i) clients.push_back(connectFrom("127.0.0.1", running.port));
    ASSERT_TRUE(eventually([&] { return running.open() == ConnectionSlots::maxPerPeer; }, 5));
    const int refused = connectFrom("127.0.0.1", running.port);
    const auto result = readUntilClosed(refused, 5);
    ::close(refused);
    EXPECT_TRUE(result.closed);
    EXPECT_EQ(result.bytes, "");
    // Another address of the same network fills the network's share; then a third one is
    // answered: the network's oldest idle connection gives way, unanswered.
    for (int i = 0; i < ConnectionSlots::maxPerNetwork - ConnectionSlots::maxPerPeer; ++i)
        clients.push_back(connectFrom("127.0.0.2", running.port));
    ASSERT_TRUE(eventually([&] { return running.open() == ConnectionSlots::maxPerNetwork; }, 5));
    EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n", "127.0.0.3").status(), 200);
    const auto oldest = readUntilClosed(clients.front(), GetParam().readLimit + 5);
    EXPECT_TRUE(oldest.closed);
    EXPECT_EQ(oldest.bytes, "");
    if (GetParam().readLimit >= 10) {
        // Well before their deadline, the younger ones still hold their slots.
        pollfd next{clients[1], POLLIN, 0};
        EXPECT_EQ(::poll(&next, 1, 0), 0);
    }
    // A peer of another network is served beside them.
    EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n", "127.1.0.2").status(), 200);
}

TEST_P(WebServerWire, AWaitingRequestIsTakenInRatherThanCutOff) {
    // The whole server full of idle connections from several networks; then a burst of complete
    // requests, each making room. None of them is closed for a younger one.
    for (int i = 0; i < ConnectionSlots::maxReading; ++i)
        clients.push_back(connectFrom(("127." + std::to_string(10 + i % 4) + ".0." + std::to_string(1 + i % 8)).c_str(),
                                      running.port));
    ASSERT_TRUE(eventually([&] { return running.open() == ConnectionSlots::maxReading; }, 5));
    std::vector<int> burst;
    for (int i = 0; i < 24; ++i) {
        const int fd = connectFrom(("127.20.0." + std::to_string(1 + i % 8)).c_str(), running.port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendText(fd, "GET /burst HTTP/1.1\r\n\r\n"));
        burst.push_back(fd);
    }
    for (const int fd : burst) {
        const auto answer = readUntilClosed(fd, 15);
        ::close(fd);
        EXPECT_EQ(answer.status(), 200);
    }
}

TEST_P(WebServerWire, AcceptingSurvivesRunningOutOfDescriptors) {
    EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n").status(), 200);  // finisher and pool are running
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);  // no further descriptor can be opened
    ::setrlimit(RLIMIT_NOFILE, &tight);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(running.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server meets EMFILE meanwhile
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(connected, 0);
    sendText(client, "GET /late HTTP/1.1\r\n\r\n");
    const auto late = readUntilClosed(client, 10);
    ::close(client);
    EXPECT_EQ(late.status(), 200);
    EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n").status(), 200);
}

TEST_P(WebServerWire, ALargeAnswerThatKeepsMovingOutlastsTheReadDeadline) {
    // The read deadline bounds reading the request only: a slow reader takes longer than it to
    // fetch 1.5 MB and still gets every byte.
    const int fd = connectFrom("127.0.0.1", running.port);
    const int small = 16384;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(sendText(fd, "GET /api/big HTTP/1.1\r\n\r\n"));
    const auto start = Clock::now();
    const double pause = (GetParam().readLimit + 2) / (1500000.0 / small);  // spread over more than the limit
    std::string received;
    char buffer[16384];
    while (Clock::now() - start < std::chrono::seconds(60)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
    ::close(fd);
    const auto at = received.find("\r\n\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(received.size() - at - 4, 1500000u);
}

INSTANTIATE_TEST_SUITE_P(Both, WebServerWire, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebServerDescriptors, ReturnToTheirStartingCount) {
    for (const auto& kind : kinds) {
        {
            auto warm = kind.start();  // the finisher's pipe and the pool's threads stay for the process
            EXPECT_EQ(httpExchange(warm.port, "GET / HTTP/1.1\r\n\r\n").status(), 200);
        }
        ASSERT_TRUE(eventually([] { return TCPWire::finisher().pending() == 0; }, 10));
        const int before = openDescriptors();
        {
            auto running = kind.start();
            EXPECT_EQ(httpExchange(running.port, "GET / HTTP/1.1\r\n\r\n").status(), 200);
            EXPECT_EQ(httpExchange(running.port, std::string(16385, 'a')).status(), 400);
            const int idle = connectFrom("127.0.0.1", running.port);
            const int half = connectFrom("127.0.0.1", running.port);
            sendText(half, "GET / HTTP/1.1\r\n");
            ::close(half);
            EXPECT_TRUE(readUntilClosed(idle, kind.readLimit + 10).closed);
            ::close(idle);
            const int unread = connectFrom("127.0.0.1", running.port);  // still being read at the end
            EXPECT_TRUE(eventually([&] { return running.open() == 1; }, 5));
            ::close(unread);
            EXPECT_TRUE(eventually([&] { return running.open() == 0; }, 5));
        }
        EXPECT_TRUE(eventually([] { return TCPWire::finisher().pending() == 0; }, 10));
        EXPECT_EQ(openDescriptors(), before) << kind.name;
    }
}

}  // namespace
}  // namespace qv
