#include "NetCore/net/TCPExchange.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/protocols/WireText.h"
#include "core/net/Deadline.h"
#include "core/net/SocketErrorText.h"
#include "core/net/SocketWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::size_t readChunk = 4096;
constexpr std::size_t readLimit = 1048576;
constexpr std::size_t lineLimit = 4096;

}  // namespace

TCPExchange::TCPExchange(const std::string& host, std::uint16_t port, double timeout) {
    const std::string portText = std::to_string(port);
    const auto address = DottedIPv4::parse(host);
    if (!address) throw Failure("ungültige Adresse " + host);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw Failure("kein Socket");
    // SIGPIPE is suppressed per send (MSG_NOSIGNAL); the socket stays non-blocking for its life.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = *address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        fd_ = fd;
        return;
    }
    if (errno != EINPROGRESS) {
        ::close(fd);
        throw Failure("Verbindung abgelehnt (TCP " + portText + ")");
    }
    if (SocketWait::ready(fd, POLLOUT, SocketWait::millis(timeout)) != 1) {
        ::close(fd);
        throw Failure("keine Antwort auf TCP " + portText);
    }
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) pending = errno;
    if (pending == 0) {
        fd_ = fd;
        return;
    }
    ::close(fd);
    if (pending == ECONNREFUSED) throw Failure("TCP " + portText + " nicht offen (Steuerung am Gerät aus?)");
    throw Failure(socketErrorText(pending));
}

TCPExchange::~TCPExchange() {
    if (fd_ >= 0) ::close(fd_);
}

void TCPExchange::send(std::string_view text) {
    send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void TCPExchange::send(std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t sent = ::send(fd_, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (sent > 0) {
            offset += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            throw Failure("Senden fehlgeschlagen");
        if (SocketWait::ready(fd_, POLLOUT, 1000) != 1) throw Failure("Senden fehlgeschlagen");
    }
}

TCPExchange::Bytes TCPExchange::read(double timeout, const std::function<bool(const Bytes&)>& until) {
    const auto deadline = Deadline::after(timeout);
    buffer_.clear();
    std::uint8_t chunk[readChunk];
    for (;;) {
        if (until(buffer_)) break;
        if (deadline.passed()) break;
        if (SocketWait::ready(fd_, POLLIN, deadline.millisLeft()) != 1) break;
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        if (count > 0) {
            buffer_.insert(buffer_.end(), chunk, chunk + count);
            if (buffer_.size() > readLimit) break;
            continue;
        }
        if (count == 0) break;  // the peer closed
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    }
    Bytes result;
    result.swap(buffer_);
    return result;
}

std::optional<std::string> TCPExchange::readLine(std::uint8_t terminator, double timeout) {
    const auto deadline = Deadline::after(timeout);
    if (deadline.passed()) return std::nullopt;
    std::vector<std::uint8_t> line;
    for (;;) {
        if (SocketWait::ready(fd_, POLLIN, std::max(1, deadline.millisLeft())) != 1) return std::nullopt;
        std::uint8_t byte = 0;
        const ssize_t count = ::recv(fd_, &byte, 1, 0);
        if (count == 1) {
            if (byte == terminator) return wiretext::decodeUTF8(line);
            if (!(byte == 10 && terminator != 10)) line.push_back(byte);
            if (line.size() > lineLimit) return std::nullopt;
        } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return std::nullopt;
        }
        if (deadline.passed()) return std::nullopt;
    }
}

}  // namespace qv
