#include "NetCore/net/UDPSocket.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/net/NetError.h"
#include "NetCore/net/Posix.h"
#include "NetCore/net/ReadSource.h"
#include "core/net/SocketErrorText.h"
#include "platform/SerialQueue.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::size_t receiveBufferSize = 2048;
constexpr std::size_t controlBufferSize = 128;
constexpr int socketReceiveBuffer = 4 * 1024 * 1024;

// The one place this file reads the wall clock: the receive time when the kernel gave none.
std::chrono::system_clock::time_point wallNow() { return std::chrono::system_clock::now(); }

void setFlag(int fd, int level, int option) {
    const int one = 1;
    ::setsockopt(fd, level, option, &one, sizeof one);
}

// A UDP send never blocks for long: a full send buffer stalls it for at most a second.
void setSendTimeout(int fd) {
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

sockaddr_in destinationOf(const std::string& host, std::uint16_t port) {
    const auto address = DottedIPv4::parse(host);
    if (!address) throw NetError::socket("ungültige Adresse " + host);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = *address;
    return target;
}

ip_mreq membership(const std::string& group, const std::string& interfaceAddress, bool& groupValid) {
    ip_mreq request{};
    const auto groupAddress = DottedIPv4::parse(group);
    groupValid = groupAddress.has_value();
    request.imr_multiaddr.s_addr = groupAddress.value_or(0);
    request.imr_interface.s_addr = DottedIPv4::parse(interfaceAddress).value_or(INADDR_ANY);
    return request;
}

// Takes every waiting datagram off the socket. A receive that yields no byte (nothing waiting,
// an error, or an empty datagram) ends this drain; the source calls again while data waits.
void drain(ReadSource::Tap& tap, const UDPSocket::Handler& handler) {
    std::vector<std::uint8_t> buffer(receiveBufferSize);
    alignas(cmsghdr) unsigned char control[controlBufferSize];
    for (;;) {
        sockaddr_in from{};
        iovec vector{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t count = -1;
        if (!tap.withDescriptor([&](int fd) { count = ::recvmsg(fd, &message, MSG_DONTWAIT); })) return;
        if (count < 1) return;

        UDPPacket packet;
        bool haveTime = false;
        for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
            if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_PKTINFO &&
                item->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(item), sizeof info);
                packet.interfaceIndex = static_cast<std::uint32_t>(info.ipi_ifindex);
                packet.destination = DottedIPv4::format(info.ipi_addr.s_addr);
            } else if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS &&
                       item->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
                timespec stamp;
                std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
                packet.time = std::chrono::system_clock::time_point(std::chrono::duration_cast<
                    std::chrono::system_clock::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                        std::chrono::nanoseconds(stamp.tv_nsec)));
                haveTime = true;
            }
        }
        if (!haveTime) packet.time = wallNow();
        packet.data.assign(buffer.begin(), buffer.begin() + count);  // a longer datagram was cut
        packet.sourceIP = DottedIPv4::format(from.sin_addr.s_addr);
        packet.sourcePort = ntohs(from.sin_port);

        if (tap.cancelled()) return;
        handler(packet);
    }
}

}  // namespace

UDPSocket::UDPSocket(std::uint16_t port, const std::string& label, const std::string& bindAddress)
    : port_(port), queue_(std::make_shared<SerialQueue>("net.udp." + label)) {
    const auto address = DottedIPv4::parse(bindAddress);
    if (!address) throw NetError::socket("ungültige Adresse " + bindAddress);

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw NetError::socket(socketErrorText(errno));

    // Address reuse only: with port reuse the kernel would spread unicast datagrams over every
    // socket on the port, and a port held by another program would go unnoticed.
    setFlag(fd, SOL_SOCKET, SO_REUSEADDR);
    setFlag(fd, SOL_SOCKET, SO_BROADCAST);
    setFlag(fd, IPPROTO_IP, IP_PKTINFO);      // receiving interface and destination address
    setFlag(fd, SOL_SOCKET, SO_TIMESTAMPNS);  // when the kernel took the datagram in
    // Without privileges the kernel caps SO_RCVBUF at net.core.rmem_max; the forced variant
    // gets the full size where the process may.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &socketReceiveBuffer, sizeof socketReceiveBuffer) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &socketReceiveBuffer, sizeof socketReceiveBuffer);
    setSendTimeout(fd);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = *address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        throw NetError::socket(portBindErrorText(port, error));
    }
    if (port == 0) {
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) port_ = ntohs(local.sin_port);
    }
    fd_ = fd;
}

UDPSocket::~UDPSocket() { close(); }

int UDPSocket::receiveBufferSize() const {
    const int fd = fd_.load();
    int size = 0;
    socklen_t length = sizeof size;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
    return size;
}

bool UDPSocket::isReceiving() const {
    std::lock_guard lock(sourceMutex_);
    return source_ != nullptr;
}

void UDPSocket::start(Handler handler) {
    std::lock_guard lock(sourceMutex_);
    const int fd = fd_.load();
    if (started_ || fd < 0) return;
    started_ = true;
    // The source holds the descriptor number and the handler, not this object.
    source_ = std::make_unique<ReadSource>(
        fd, queue_, [handler = std::move(handler)](ReadSource::Tap& tap) { drain(tap, handler); });
}

bool UDPSocket::join(const std::string& group, const std::string& interfaceAddress) {
    bool groupValid = false;
    const ip_mreq request = membership(group, interfaceAddress, groupValid);
    const int fd = fd_.load();
    if (!groupValid || fd < 0) return false;
    return ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

void UDPSocket::leave(const std::string& group, const std::string& interfaceAddress) {
    bool groupValid = false;
    const ip_mreq request = membership(group, interfaceAddress, groupValid);
    const int fd = fd_.load();
    if (!groupValid || fd < 0) return;
    ::setsockopt(fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
}

void UDPSocket::send(std::span<const std::uint8_t> data, const std::string& host, std::uint16_t port,
                     std::optional<std::uint32_t> interfaceIndex) {
    const sockaddr_in target = destinationOf(host, port);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    setFlag(fd, SOL_SOCKET, SO_BROADCAST);
    setFlag(fd, SOL_SOCKET, SO_REUSEPORT);
    setSendTimeout(fd);
    // A datagram meant for one interface must not leave through another.
    if (!interfaceIndex || Posix::bindToInterface(fd, *interfaceIndex, false))
        ::sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    ::close(fd);
}

void UDPSocket::sendFromBound(std::span<const std::uint8_t> data, const std::string& host, std::uint16_t port) {
    const sockaddr_in target = destinationOf(host, port);
    const int fd = fd_.load();
    if (fd < 0) return;
    ::sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
             sizeof target);
}

void UDPSocket::close() {
    std::unique_ptr<ReadSource> source;
    {
        std::lock_guard lock(sourceMutex_);
        source = std::move(source_);
    }
    if (source) source->cancel();  // first: no handler call starts and the descriptor is no longer read
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

}  // namespace qv
