// The single-instance socket: a line of this user arrives on the main queue with a receipt; a
// sender of another user gets neither, since a pairing link carries a code.
#include "Quorvantis/shell/SingleInstanceSocket.h"
#include "platform/RunLoopMainQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(SingleInstanceSocket, SameUserLineArrivesOnTheMainQueue) {
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    EXPECT_FALSE(SingleInstanceSocket::send("vorher")) << "nobody listens yet";
    std::vector<std::string> received;
    {
        SingleInstanceSocket::Listener listener([&](std::string line) { received.push_back(std::move(line)); });
        ASSERT_TRUE(listener.listening());
        SingleInstanceSocket::Listener second([](std::string) {});
        EXPECT_FALSE(second.listening()) << "one program per data folder holds the name";

        EXPECT_TRUE(SingleInstanceSocket::send("quorvantis://koppeln?host=a"));
        EXPECT_FALSE(SingleInstanceSocket::send("zwei\nZeilen")) << "one line only";
        EXPECT_FALSE(SingleInstanceSocket::send(std::string(SingleInstanceSocket::maxMessage + 1, 'x')));
        EXPECT_TRUE(loop.runUntil([&] { return !received.empty(); }, 5s));
    }
    EXPECT_EQ(received, std::vector<std::string>{"quorvantis://koppeln?host=a"});
    EXPECT_FALSE(SingleInstanceSocket::send("danach")) << "the name is free again once the listener is gone";
}

TEST(SingleInstanceSocket, AnotherUsersSenderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "a sender of another user needs root to switch users";
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    std::vector<std::string> received;
    SingleInstanceSocket::Listener listener([&](std::string line) { received.push_back(std::move(line)); });
    ASSERT_TRUE(listener.listening());
    const std::string name = SingleInstanceSocket::name();
    const std::string line = "quorvantis://koppeln?host=fremd\n";
    const pid_t child = ::fork();
    if (child == 0) {
        // The other user writes straight to this user's name, without the sender's own check.
        if (::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) ::_exit(3);
        // The listener may have hung up already: that is a refusal too.
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) ::_exit(0);
        char receipt = 0;
        ::_exit(::read(fd, &receipt, 1) == 1 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the sender may reach the socket but gets no receipt";
    EXPECT_FALSE(SingleInstanceSocket::sendTo(name + "-x", "zu niemandem"));
    loop.runFor(200ms);
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace qv
