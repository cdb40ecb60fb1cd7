// Reading an exact count of bytes before a deadline: the frame reader of the Modbus clients and
// server. Sockets come from socketpair or loopback; the serial port is stood in for by a pipe.
#include <gtest/gtest.h>

#include "core/net/ReadExact.h"
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using qv::Deadline;
using qv::ReadExact;
using qv::readExact;
using Bytes = std::vector<std::uint8_t>;

// Both ends of a descriptor pair, closed at the end of the test.
struct Pair {
    int reader = -1;
    int writer = -1;
    ~Pair() {
        if (reader >= 0) ::close(reader);
        if (writer >= 0) ::close(writer);
    }
    void write(const Bytes& bytes) const {
        ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        ::close(writer);
        writer = -1;
    }
};

Pair socketPair(int type) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds), 0);
    return Pair{fds[0], fds[1]};
}

Pair pipePair() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    return Pair{fds[0], fds[1]};
}

TEST(ReadExact, CollectsAFrameThatArrivesInPieces) {
    // Each datagram is one read: the frame can only be whole if the pieces are joined in order.
    const Pair pair = socketPair(SOCK_DGRAM);
    pair.write({1, 2});
    pair.write({3, 4, 5});
    pair.write({6, 7});
    Bytes frame(7);
    const ReadExact result = readExact(pair.reader, frame, Deadline::after(5));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::complete);
    EXPECT_EQ(result.count, 7u);
    EXPECT_EQ(frame, (Bytes{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ReadExact, NeverReadsBeyondTheFrame) {
    const Pair pair = socketPair(SOCK_STREAM);
    pair.write({1, 2, 3, 4, 5});
    Bytes head(2);
    EXPECT_EQ(readExact(pair.reader, head, Deadline::after(5)).outcome, ReadExact::Outcome::complete);
    Bytes rest(3);
    EXPECT_EQ(readExact(pair.reader, rest, Deadline::after(5)).outcome, ReadExact::Outcome::complete);
    EXPECT_EQ(head, (Bytes{1, 2}));
    EXPECT_EQ(rest, (Bytes{3, 4, 5}));
}

TEST(ReadExact, APartialFrameTimesOutWithWhatCameIn) {
    const Pair pair = socketPair(SOCK_STREAM);
    pair.write({9, 8, 7});
    Bytes frame(7, 0);
    const ReadExact result = readExact(pair.reader, frame, Deadline::after(0.05));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::timedOut);
    EXPECT_EQ(result.count, 3u);
    EXPECT_EQ(frame, (Bytes{9, 8, 7, 0, 0, 0, 0}));
}

TEST(ReadExact, APassedDeadlineTakesNothingEvenWhenBytesWait) {
    const Pair pair = socketPair(SOCK_STREAM);
    pair.write({1, 2});
    Bytes frame(2, 0);
    const ReadExact result = readExact(pair.reader, frame, Deadline::after(0));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::timedOut);
    EXPECT_EQ(result.count, 0u);
    // The bytes are still there for the next read.
    EXPECT_EQ(readExact(pair.reader, frame, Deadline::after(5)).outcome, ReadExact::Outcome::complete);
    EXPECT_EQ(frame, (Bytes{1, 2}));
}

TEST(ReadExact, APeerThatClosesMidFrameIsTold) {
    Pair pair = socketPair(SOCK_STREAM);
    pair.write({1, 2});
    pair.closeWriter();
    Bytes frame(5);
    const ReadExact result = readExact(pair.reader, frame, Deadline::after(5));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::closed);
    EXPECT_EQ(result.count, 2u);
}

TEST(ReadExact, ReadsADescriptorThatIsNoSocket) {
    Pair pair = pipePair();
    pair.write({0x11, 0x03, 0x02});
    Bytes frame(3);
    const ReadExact result = readExact(pair.reader, frame, Deadline::after(5));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::complete);
    EXPECT_EQ(frame, (Bytes{0x11, 0x03, 0x02}));

    pair.write({0x44});
    pair.closeWriter();
    Bytes more(2);
    const ReadExact ended = readExact(pair.reader, more, Deadline::after(5));
    EXPECT_EQ(ended.outcome, ReadExact::Outcome::closed);
    EXPECT_EQ(ended.count, 1u);
    EXPECT_EQ(more[0], 0x44);
}

TEST(ReadExact, AResetConnectionFailsWithItsError) {
    auto listener = std::make_unique<qvtest::LoopbackSocket>();
    ASSERT_TRUE(listener->bound());
    ASSERT_TRUE(listener->listen(1));
    ASSERT_NE(listener->port(), 0);
    sockaddr_in address = listener->address();
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int server = ::accept(listener->fd(), nullptr, nullptr);
    ASSERT_GE(server, 0);
    // Closing with a zero linger time sends a reset instead of an orderly end.
    const linger abort{1, 0};
    ::setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(server);

    Bytes frame(4);
    const ReadExact result = readExact(client, frame, Deadline::after(5));
    EXPECT_EQ(result.outcome, ReadExact::Outcome::failed);
    EXPECT_EQ(result.error, ECONNRESET);
    ::close(client);
    listener.reset();
}

}  // namespace
