#include "NetCore/net/Posix.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <cstring>
#include <unistd.h>

namespace qv {

static_assert(Posix::sockStream == SOCK_STREAM && Posix::sockDgram == SOCK_DGRAM && Posix::sockRaw == SOCK_RAW);
static_assert(Posix::noSignal == MSG_NOSIGNAL);

int Posix::close(int fd) { return ::close(fd); }

int Posix::connect(int fd, const sockaddr* address, socklen_t length) { return ::connect(fd, address, length); }

ssize_t Posix::send(int fd, const void* bytes, std::size_t length, int flags) {
    return ::send(fd, bytes, length, flags | MSG_NOSIGNAL);
}

void Posix::noSigPipe(int) {}

bool Posix::bindToInterface(int fd, std::uint32_t index, bool ipv6) {
    if (index == 0) return false;
#ifdef SO_BINDTOIFINDEX
    const int asInt = static_cast<int>(index);
    if (::setsockopt(fd, SOL_SOCKET, SO_BINDTOIFINDEX, &asInt, sizeof asInt) == 0) return true;
#endif
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(index, name) != nullptr &&
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, static_cast<socklen_t>(std::strlen(name))) == 0)
        return true;
    // Without the right to bind to a device: choose the outgoing interface per destination kind.
    if (ipv6) {
        const int value = static_cast<int>(index);
        if (::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_IF, &value, sizeof value) != 0) return false;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &value, sizeof value);
        return true;
    }
    const std::uint32_t networkOrder = htonl(index);  // IP_UNICAST_IF takes it in network order
    if (::setsockopt(fd, IPPROTO_IP, IP_UNICAST_IF, &networkOrder, sizeof networkOrder) != 0) return false;
    ip_mreqn multicast{};
    multicast.imr_ifindex = static_cast<int>(index);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &multicast, sizeof multicast);
    return true;
}

}  // namespace qv
