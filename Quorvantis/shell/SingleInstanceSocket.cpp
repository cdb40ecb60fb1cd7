#include "Quorvantis/shell/SingleInstanceSocket.h"

#include "core/foundation/AppFolders.h"
#include "core/identity/TrustText.h"
#include "platform/MainQueue.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv {
namespace {

constexpr char singleInstanceReceipt = '+';

sockaddr_un singleInstanceAddress(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, then the name without a terminator.
    std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::min(name.size(), sizeof address.sun_path - 1));
    return address;
}

bool singleInstanceSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Waits until the descriptor is ready or the deadline passes.
bool singleInstanceReady(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    int n = 0;
    do n = ::poll(&p, 1, static_cast<int>(left.count()));
    while (n < 0 && errno == EINTR);
    return n > 0;
}

}  // namespace

std::string SingleInstanceSocket::name() {
    const std::string folder = AppFolders::data().lexically_normal().string();
    return "quorvantis-" + std::to_string(::getuid()) + "-" + sha256HexOf(textBytes(folder)).substr(0, 16);
}

bool SingleInstanceSocket::send(const std::string& message) { return sendTo(name(), message); }

bool SingleInstanceSocket::sendTo(const std::string& socketName, const std::string& message) {
    if (message.size() > maxMessage || message.find('\n') != std::string::npos) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    socklen_t length = 0;
    const sockaddr_un address = singleInstanceAddress(socketName, length);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool delivered = false;
    // A local connect either succeeds or fails at once. The running program must be this user's:
    // a link carries a pairing code.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && singleInstanceSameUser(fd)) {
        const std::string line = message + "\n";
        std::size_t sent = 0;
        while (sent < line.size() && singleInstanceReady(fd, POLLOUT, deadline)) {
            const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR) break;
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        char receipt = 0;
        delivered = sent == line.size() && singleInstanceReady(fd, POLLIN, deadline) &&
                    ::recv(fd, &receipt, 1, MSG_DONTWAIT) == 1 && receipt == singleInstanceReceipt;
    }
    ::close(fd);
    return delivered;
}

SingleInstanceSocket::Listener::Listener(std::function<void(std::string)> received) : received_(std::move(received)) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    socklen_t length = 0;
    const sockaddr_un address = singleInstanceAddress(name(), length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    thread_ = std::thread([this] { serve(); });
}

SingleInstanceSocket::Listener::~Listener() {
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const auto ignored = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {fd_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

void SingleInstanceSocket::Listener::serve() {
    while (true) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

// One line from one sender of this user, bounded in size and time; anything else is dropped.
void SingleInstanceSocket::Listener::answer(int connection) {
    if (!singleInstanceSameUser(connection)) return;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    char buffer[512];
    while (line.find('\n') == std::string::npos && line.size() <= maxMessage &&
           singleInstanceReady(connection, POLLIN, deadline)) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = line.find('\n');
    if (end == std::string::npos || end > maxMessage) return;
    line.resize(end);
    const char receipt = singleInstanceReceipt;
    ::send(connection, &receipt, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    postIfAlive(mainQueue(), [received = received_, line = std::move(line)] { received(line); });
}

}  // namespace qv
