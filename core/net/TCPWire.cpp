#include "core/net/TCPWire.h"

#include "core/net/SocketWait.h"
#include "core/net/TCPFinisher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

double TCPWire::monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool TCPWire::sendAll(int fd, std::span<const std::uint8_t> bytes, double stall, double total) {
    if (bytes.empty()) return true;
    const double start = monotonic();
    double lastProgress = start;
    std::size_t sent = 0;
    for (;;) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        const double now = monotonic();
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            lastProgress = now;
            if (now - start > total) return false;
            if (sent == bytes.size()) return true;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
        if (now - lastProgress > stall || now - start > total) return false;
        if (errno != EINTR && SocketWait::ready(fd, POLLOUT, 500) < 0) return false;
    }
}

void TCPWire::closeGracefully(int fd, double drain, std::int64_t maxBytes) {
    ::shutdown(fd, SHUT_WR);
    const double end = monotonic() + drain;
    std::int64_t drained = 0;
    std::uint8_t buffer[16384];
    while (drained < maxBytes) {
        const double left = end - monotonic();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, std::min(500, SocketWait::millis(left) + 1));
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) continue;
        if (p.revents & POLLNVAL) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        drained += n;
    }
    ::close(fd);
}

TCPFinisher& TCPWire::finisher() {
    // Never destroyed: entries may still be finishing while the process exits.
    static auto* shared = new TCPFinisher();
    return *shared;
}

}  // namespace qv
