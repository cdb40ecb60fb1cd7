// The one TCP exchange with a board and the poll built on it.
#include "NetCore/powerboards/TovrelindaxProtocol.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <variant>

#include "NetCore/net/NetError.h"
#include "NetCore/net/Posix.h"

namespace qv::Tovrelindax {

namespace {

class SocketGuard {
public:
    explicit SocketGuard(int fd) : fd_(fd) {}
    ~SocketGuard() { Posix::close(fd_); }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;

private:
    int fd_;
};

// A usable time-out: not negative, finite, at least a millisecond (a zero socket time-out would
// mean "wait for ever") and at most a day.
double saneTimeout(double timeout) {
    if (!std::isfinite(timeout) || timeout < 0) timeout = 0;
    return std::clamp(timeout, 0.001, 86400.0);
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

std::vector<std::uint8_t> tcpExchange(const std::string& address, std::uint32_t scope,
                                      std::span<const std::uint8_t> payload, double timeout) {
    using Steady = std::chrono::steady_clock;
    timeout = saneTimeout(timeout);
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeout));

    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) throw NetError::socket(std::strerror(errno));
    SocketGuard guard(fd);

    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_port = htons(port);
    target.sin6_scope_id = scope;
    const std::string host = address.substr(0, address.find('%'));
    if (::inet_pton(AF_INET6, host.c_str(), &target.sin6_addr) != 1)
        throw NetError::protocolError("Ungültige IPv6-Adresse " + address);

    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeout);
    limit.tv_usec = static_cast<suseconds_t>((timeout - std::floor(timeout)) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    if (Posix::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        throw NetError::protocolError("Verbindung zu " + address + " fehlgeschlagen: " + std::strerror(errno));

    const std::size_t frameLength = payload.size() + 2;
    if (frameLength > 0xFFFF) throw NetError::protocolError("Senden fehlgeschlagen");
    std::vector<std::uint8_t> frame;
    frame.reserve(frameLength);
    frame.push_back(static_cast<std::uint8_t>(frameLength));
    frame.push_back(static_cast<std::uint8_t>(frameLength >> 8));
    frame.insert(frame.end(), payload.begin(), payload.end());
    if (Posix::send(fd, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size()))
        throw NetError::protocolError("Senden fehlgeschlagen");

    // Every wait is bounded by what is left of the time-out, so a peer that drips a byte now and
    // then cannot hold the exchange, and one that keeps sending cannot grow it beyond the limit.
    std::vector<std::uint8_t> answer;
    std::vector<std::uint8_t> buffer(65536);
    bool closed = false;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) break;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 86400000)));
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (count == 0) {
            closed = true;
            break;
        }
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (answer.size() + static_cast<std::size_t>(count) > answerLimit)
            throw NetError::protocolError("Antwort zu groß");
        answer.insert(answer.end(), buffer.begin(), buffer.begin() + count);
        if (answer.size() >= 4 && le32(answer) == answer.size()) break;  // complete (4-byte prefix)
    }
    // A peer that closed without a word gave an empty answer; silence until the end is a time-out.
    if (answer.empty() && !closed) throw NetError::timeout();
    return answer;
}

MonitoringData fetchMonitoring(const Rack& rack, double timeout) {
    const Request asked = request(Command::getMonitoringData, rack.mac);
    const std::vector<std::uint8_t> answer = tcpExchange(rack.ipv6, rack.scopeID, asked.bytes, timeout);
    const std::size_t width = rack.udpVersion == 1 ? 2 : 4;
    if (answer.size() < width) throw ParseError::tooShort();
    std::uint32_t length = std::uint32_t{answer[0]} | (std::uint32_t{answer[1]} << 8);
    if (width == 4) length = le32(answer);
    if (length != answer.size()) throw ParseError::tooShort();
    Response response = parse(std::span(answer).subspan(width), rack.ipv6);
    auto* data = std::get_if<MonitoringData>(&response);
    if (!data) throw ParseError::tooShort();
    return std::move(*data);
}

}  // namespace qv::Tovrelindax
