#include "core/net/ReadExact.h"

#include "core/net/SocketWait.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

// One read of what is waiting. A descriptor that is no socket (a serial port) is read with read()
// from the first refusal on.
ssize_t readSome(int fd, std::span<std::uint8_t> into, bool& socket) {
    if (socket) {
        const ssize_t got = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
        if (got >= 0 || errno != ENOTSOCK) return got;
        socket = false;
    }
    return ::read(fd, into.data(), into.size());
}

}  // namespace

ReadExact readExact(int fd, std::span<std::uint8_t> into, const Deadline& deadline) {
    ReadExact result;
    bool socket = true;
    while (result.count < into.size()) {
        if (deadline.passed()) {
            result.outcome = ReadExact::Outcome::timedOut;
            return result;
        }
        const int ready = SocketWait::ready(fd, POLLIN, deadline.millisLeft());
        if (ready == 0) {
            result.outcome = ReadExact::Outcome::timedOut;
            return result;
        }
        if (ready < 0) {
            result.outcome = ReadExact::Outcome::failed;
            result.error = errno;
            return result;
        }
        const ssize_t got = readSome(fd, into.subspan(result.count), socket);
        if (got == 0) {
            result.outcome = ReadExact::Outcome::closed;
            return result;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            result.outcome = ReadExact::Outcome::failed;
            result.error = errno;
            return result;
        }
        result.count += static_cast<std::size_t>(got);
    }
    return result;
}

}  // namespace qv
