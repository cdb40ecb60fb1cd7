// The blocking mDNS question: its own short-lived UDP socket, not bound to 5353 and in no
// group, so it only receives the answers sent back to its own port.

#include "NetCore/protocols/MDNS.h"

#include "NetCore/net/DottedIPv4.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr const char* multicastAddress = "224.0.0.251";
constexpr std::uint16_t multicastPort = 5353;
constexpr std::size_t namesPerQuery = 12;
constexpr std::size_t receiveBuffer = 9000;
constexpr suseconds_t receiveTimeoutMicros = 250'000;

class SocketGuard {
public:
    explicit SocketGuard(int fd) : fd_(fd) {}
    ~SocketGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<MDNS::Response> MDNS::ask(const std::vector<std::string>& names,
                                      const std::vector<std::string>& interfaces, double wait) {
    std::vector<Response> responses;
    SocketGuard socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    const int fd = socket.get();
    if (fd < 0) return responses;

    timeval timeout{};
    timeout.tv_usec = receiveTimeoutMicros;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // mDNS requires 255 so that receivers can tell the packet came from the local link.
    const int ttl = 255;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(multicastPort);
    ::inet_pton(AF_INET, multicastAddress, &destination.sin_addr);

    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t first = 0; first < names.size(); first += namesPerQuery) {
        const auto last = names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), first + namesPerQuery));
        packets.push_back(query(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(first), last),
                                typePTR));
    }

    for (const std::string& address : interfaces) {
        const auto parsed = DottedIPv4::parse(address);
        if (!parsed) continue;
        in_addr local{};
        local.s_addr = *parsed;
        if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0) continue;
        for (const auto& packet : packets) {
            ::sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination),
                     sizeof destination);
        }
    }

    const auto sent = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> buffer(receiveBuffer);
    // Compared in double seconds, so any `wait` (also a negative or NaN one) is safe.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count() < wait) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED) continue;
            break;
        }
        if (from.sin_family != AF_INET) continue;
        auto answers = parse(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
        if (answers.empty()) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        responses.push_back(Response{text, std::move(answers)});
    }
    return responses;
}

}  // namespace qv
