#include "NetCore/net/Ping.h"

#include "NetCore/net/DottedIPv4.h"
#include "core/net/Deadline.h"
#include "core/net/SocketErrorText.h"
#include "core/net/SocketWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/icmp.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {

using Monotonic = Deadline::Clock;

// Echo times are durations on the deadlines' clock.
double secondsSince(Monotonic::time_point start) {
    return std::chrono::duration<double>(Deadline::now() - start).count();
}

constexpr char payload[] = "Quorvantis-ping..";
constexpr std::size_t payloadSize = sizeof payload - 1;  // 17, without the terminating NUL
constexpr std::size_t receiveSize = 1500;

std::mutex idLock;
std::optional<std::uint16_t> nextID;

// An open ICMP socket. A datagram socket carries the identifier the kernel gave it (its bound
// "port"): the kernel writes it into every request and hands the socket only replies with it.
struct IcmpSocket {
    int fd = -1;
    std::uint16_t identifier = 0;

    IcmpSocket() = default;
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;
    ~IcmpSocket() {
        if (fd >= 0) ::close(fd);
    }
};

struct OpenFailure {
    int datagramError = 0;
    int rawError = 0;
};

// Opens a datagram ICMP socket, else a raw one that writes `wanted` as the identifier. A datagram
// socket is bound to an identifier that the kernel chooses among those no other socket holds (a
// chosen one would be accepted even when taken, and the replies would then go astray).
bool openIcmp(IcmpSocket& socket, std::uint16_t wanted, OpenFailure* failure = nullptr) {
    const int datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (datagram >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(datagram, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(datagram, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            socket.fd = datagram;
            socket.identifier = ntohs(local.sin_port);
            return true;
        }
        if (failure) failure->datagramError = errno;
        ::close(datagram);
    } else if (failure) {
        failure->datagramError = errno;
    }

    const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (raw < 0) {
        if (failure) failure->rawError = errno;
        return false;
    }
    // A raw socket sees all ICMP traffic of the host: let only echo replies through.
    icmp_filter filter{};
    filter.data = ~(1U << ICMP_ECHOREPLY);
    ::setsockopt(raw, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    socket.fd = raw;
    socket.identifier = wanted;
    return true;
}

void bounded(int fd) {
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool sendRequest(int fd, std::uint32_t address, const std::vector<std::uint8_t>& message) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    return ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(message.size());
}

// Offset of the ICMP message: after an IPv4 header when the datagram starts with one.
std::size_t icmpStart(std::span<const std::uint8_t> datagram) {
    if (!datagram.empty() && (datagram[0] >> 4) == 4) return static_cast<std::size_t>(datagram[0] & 0x0F) * 4;
    return 0;
}

}  // namespace

std::uint16_t Ping::checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (i < bytes.size()) sum += static_cast<std::uint32_t>(bytes[i]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> Ping::echoRequest(std::uint16_t identifier, std::uint16_t sequence) {
    std::vector<std::uint8_t> message(8 + payloadSize, 0);
    message[0] = 8;  // echo request
    message[4] = static_cast<std::uint8_t>(identifier >> 8);
    message[5] = static_cast<std::uint8_t>(identifier);
    message[6] = static_cast<std::uint8_t>(sequence >> 8);
    message[7] = static_cast<std::uint8_t>(sequence);
    std::memcpy(message.data() + 8, payload, payloadSize);
    const std::uint16_t sum = checksum(message);
    message[2] = static_cast<std::uint8_t>(sum >> 8);
    message[3] = static_cast<std::uint8_t>(sum);
    return message;
}

std::optional<std::uint16_t> Ping::replySequence(std::span<const std::uint8_t> datagram, std::uint16_t identifier) {
    const std::size_t start = icmpStart(datagram);
    if (datagram.size() < start + 8) return std::nullopt;
    const auto icmp = datagram.subspan(start);
    if (icmp[0] != 0) return std::nullopt;  // not an echo reply
    const auto id = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
    if (id != identifier) return std::nullopt;
    return static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
}

bool Ping::ownReply(std::span<const std::uint8_t> datagram, std::uint16_t identifier) {
    return replySequence(datagram, identifier).has_value();
}

std::uint16_t Ping::takeIdentifier() {
    std::lock_guard lock(idLock);
    if (!nextID) {
        std::random_device device;
        nextID = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, 60000)(device));
    }
    nextID = static_cast<std::uint16_t>(*nextID + 1);
    return *nextID;
}

std::optional<std::string> Ping::unavailableReason() {
    IcmpSocket socket;
    OpenFailure failure;
    if (openIcmp(socket, 0, &failure)) return std::nullopt;
    if (failure.datagramError == EACCES)
        return std::string("Ping nicht möglich: ICMP-Datagramm-Sockets sind für diese Gruppe gesperrt "
                           "(net.ipv4.ping_group_range), und Raw-Sockets sind nicht erlaubt (") +
               socketErrorText(failure.rawError) + ")";
    return std::string("Ping nicht möglich: kein ICMP-Socket (") + socketErrorText(failure.datagramError) + "; " +
           socketErrorText(failure.rawError) + ")";
}

std::optional<double> Ping::ping(const std::string& host, double timeout) {
    IcmpSocket socket;
    if (!openIcmp(socket, takeIdentifier())) return std::nullopt;
    bounded(socket.fd);
    const auto message = echoRequest(socket.identifier, 1);
    const auto address = DottedIPv4::parse(host);
    if (!address) return std::nullopt;

    const auto t0 = Deadline::now();
    if (!sendRequest(socket.fd, *address, message)) return std::nullopt;
    const auto deadline = Deadline::after(timeout, t0);
    std::uint8_t buffer[receiveSize];
    for (;;) {
        if (deadline.passed()) return std::nullopt;
        if (SocketWait::ready(socket.fd, POLLIN, deadline.millisLeft()) != 1) return std::nullopt;
        const ssize_t count = ::recv(socket.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0 && ownReply(std::span(buffer, static_cast<std::size_t>(count)), socket.identifier))
            return secondsSince(t0);
    }
}

std::map<std::string, double> Ping::sweep(const std::vector<std::string>& hosts, double timeout) {
    std::map<std::string, double> results;
    if (hosts.empty()) return results;
    IcmpSocket socket;
    if (!openIcmp(socket, takeIdentifier())) return results;
    bounded(socket.fd);
    // 1 MiB for the replies of a whole subnet; the forced variant passes net.core.rmem_max where
    // the process may.
    const int receiveBuffer = 1048576;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0)
        ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);

    struct Request {
        std::string host;
        Monotonic::time_point sent;
    };
    std::map<std::uint16_t, Request> pending;
    std::uint8_t buffer[receiveSize];

    // Takes replies until the deadline, or (when `untilAllAnswered`) until every request has an
    // answer; a wait without data ends it.
    auto collect = [&](const Deadline& deadline, bool untilAllAnswered) {
        while ((!untilAllAnswered || results.size() < pending.size()) && !deadline.passed()) {
            if (SocketWait::ready(socket.fd, POLLIN, std::max(1, deadline.millisLeft())) != 1) return;
            const ssize_t count = ::recv(socket.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count <= 0) continue;
            const auto sequence = replySequence(std::span(buffer, static_cast<std::size_t>(count)), socket.identifier);
            if (!sequence) continue;
            const auto request = pending.find(*sequence);
            if (request == pending.end() || results.count(request->second.host)) continue;
            results[request->second.host] = secondsSince(request->second.sent);
        }
    };

    const bool paced = hosts.size() >= 65;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const auto address = DottedIPv4::parse(hosts[i]);
        if (!address) continue;  // its sequence number stays unused
        if (paced && i > 0 && i % 32 == 0)
            collect(Deadline::after(0.015), false);
        const auto sequence = static_cast<std::uint16_t>(i + 1);
        const auto message = echoRequest(socket.identifier, sequence);
        pending[sequence] = Request{hosts[i], Deadline::now()};
        sendRequest(socket.fd, *address, message);  // a failed send stays unanswered
    }
    collect(Deadline::after(timeout), true);
    return results;
}

}  // namespace qv
