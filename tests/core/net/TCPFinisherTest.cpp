#include "core/net/TCPFinisher.h"
#include "core/net/TCPWire.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

struct Pair {
    int ours = -1;    // handed to the finisher
    int theirs = -1;  // the client's end
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            ours = fds[0];
            theirs = fds[1];
        }
    }
    ~Pair() {
        if (theirs >= 0) ::close(theirs);
    }
};

// Reads until end of stream or `seconds` pass; `ended` tells which.
std::string readAll(int fd, double seconds, bool& ended) {
    std::string out;
    ended = false;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[65536];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN) {
            ended = true;
            break;
        }
    }
    return out;
}

bool waitFor(const std::atomic<int>& value, int wanted, double seconds) {
    return qvtest::waitFor([&] { return value == wanted; },
                           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)),
                           std::chrono::milliseconds(10));
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(TCPFinisher, WritesTheAnswerAndTheFileThenHalfClosesAndDrains) {
    Pair pair;
    char path[] = "/tmp/qv-finisher-XXXXXX";
    const int file = ::mkstemp(path);
    const std::string content(600000, 'f');  // more than one chunk of the file
    ASSERT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::lseek(file, 0, SEEK_SET);
    ::unlink(path);
    // Input the client sent that nobody read: it must be drained, not turn the close into a reset.
    ASSERT_EQ(::send(pair.theirs, "surplus", 7, 0), 7);
    std::atomic<int> done = 0;
    TCPWire::finisher().finish(pair.ours, bytes("head|"), file, TCPWire::Limits{2, 10, 0.5, 1048576}, [&] { ++done; });
    bool ended = false;
    const auto received = readAll(pair.theirs, 10, ended);
    EXPECT_TRUE(ended);  // end of stream after the answer: the write side was shut down
    EXPECT_EQ(received, "head|" + content);
    EXPECT_TRUE(waitFor(done, 1, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(done, 1);  // exactly once
}

TEST(TCPFinisher, GivesUpOnAClientThatNeverReads) {
    Pair pair;
    int small = 4096;
    ::setsockopt(pair.theirs, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::atomic<int> done = 0;
    TCPWire::finisher().finish(pair.ours, std::vector<std::uint8_t>(8 * 1024 * 1024, 'x'), -1,
                               TCPWire::Limits{0.3, 60, 1, 1048576}, [&] { ++done; });
    EXPECT_TRUE(waitFor(done, 1, 10));  // by the stall limit, long before the total
}

TEST(TCPFinisher, AClientThatClosesEndsTheDrainAtOnce) {
    Pair pair;
    std::atomic<int> done = 0;
    TCPWire::finisher().finish(pair.ours, bytes("ok"), -1, TCPWire::Limits{2, 3, 60, 1048576}, [&] { ++done; });
    bool ended = false;
    EXPECT_EQ(readAll(pair.theirs, 5, ended), "ok");
    ::close(pair.theirs);
    pair.theirs = -1;
    EXPECT_TRUE(waitFor(done, 1, 10));  // the drain time of 60 s is not waited out
}

TEST(TCPFinisher, ReportsTheAnswerSentBeforeTheDrainEnds) {
    Pair pair;
    std::atomic<int> sent = 0;
    std::atomic<int> done = 0;
    TCPWire::finisher().finish(pair.ours, bytes("ok"), -1, TCPWire::Limits{2, 3, 60, 1048576}, [&] { ++done; },
                               [&] { ++sent; });
    bool ended = false;
    EXPECT_EQ(readAll(pair.theirs, 5, ended), "ok");
    EXPECT_TRUE(waitFor(sent, 1, 5));
    EXPECT_EQ(done, 0);  // still draining: the peer has not closed
    ::close(pair.theirs);
    pair.theirs = -1;
    EXPECT_TRUE(waitFor(done, 1, 10));
    EXPECT_EQ(sent, 1);
}

TEST(TCPWire, SendAllGivesUpWhenThePeerStalls) {
    Pair pair;
    EXPECT_TRUE(TCPWire::sendAll(pair.ours, bytes("short"), 1, 1));
    EXPECT_FALSE(TCPWire::sendAll(pair.ours, std::vector<std::uint8_t>(8 * 1024 * 1024, 'x'), 0.2, 5));
    ::close(pair.ours);
}

TEST(TCPWire, CloseGracefullyReadsAwayThePeersInputAndCloses) {
    Pair pair;
    ASSERT_EQ(::send(pair.theirs, "unread", 6, 0), 6);
    std::thread closer([fd = pair.ours] { TCPWire::closeGracefully(fd, 5, 1048576); });
    bool ended = false;
    EXPECT_EQ(readAll(pair.theirs, 5, ended), "");
    EXPECT_TRUE(ended);  // the half-close arrived
    ::shutdown(pair.theirs, SHUT_WR);
    closer.join();  // the peer's end of stream ends the drain well before its 5 s
}

}  // namespace
}  // namespace qv
