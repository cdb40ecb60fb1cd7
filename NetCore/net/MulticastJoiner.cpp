#include "NetCore/net/MulticastJoiner.h"

#include "NetCore/net/DottedIPv4.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

MulticastJoiner::MulticastJoiner(std::size_t perSocket) : perSocket_(perSocket == 0 ? 1 : perSocket) {}

MulticastJoiner::~MulticastJoiner() { closeAll(); }

void MulticastJoiner::closeAll() {
    for (const auto& slot : sockets_)
        if (slot.fd >= 0) ::close(slot.fd);
    sockets_.clear();
    holders_.clear();
}

std::size_t MulticastJoiner::membershipCount() const {
    std::size_t total = 0;
    for (const auto& slot : sockets_) total += slot.members;
    return total;
}

bool MulticastJoiner::joinOn(Slot& slot, const std::string& group, const std::string& interfaceAddress,
                             int& error) {
    const auto groupAddress = DottedIPv4::parse(group);
    const auto interface = DottedIPv4::parse(interfaceAddress);
    if (!groupAddress || !interface) {
        error = EINVAL;
        return false;
    }
    ip_mreq request{};
    request.imr_multiaddr.s_addr = *groupAddress;
    request.imr_interface.s_addr = *interface;
    if (::setsockopt(slot.fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
        error = errno;
        return false;
    }
    ++slot.members;
    holders_[{group, interfaceAddress}] = slot.fd;
    return true;
}

bool MulticastJoiner::renew(const std::string& group, const std::string& interfaceAddress) {
    const auto held = holders_.find({group, interfaceAddress});
    if (held == holders_.end()) return join(group, interfaceAddress);
    const auto groupAddress = DottedIPv4::parse(group);
    const auto interface = DottedIPv4::parse(interfaceAddress);
    ip_mreq request{};
    request.imr_multiaddr.s_addr = *groupAddress;
    request.imr_interface.s_addr = *interface;
    ::setsockopt(held->second, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
    if (::setsockopt(held->second, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) return true;
    // Lost for good (the adapter went away): the slot no longer holds it.
    for (auto& slot : sockets_)
        if (slot.fd == held->second && slot.members > 0) --slot.members;
    holders_.erase(held);
    return false;
}

bool MulticastJoiner::join(const std::string& group, const std::string& interfaceAddress) {
    if (!DottedIPv4::parse(group) || !DottedIPv4::parse(interfaceAddress)) return false;
    int error = 0;
    if (!sockets_.empty() && sockets_.back().members < perSocket_) {
        if (joinOn(sockets_.back(), group, interfaceAddress, error)) return true;
        // A full socket (the system's limit may be lower than ours) makes room in a fresh one;
        // any other refusal stands.
        if (error != ENOBUFS) return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockets_.push_back({fd, 0});
    if (joinOn(sockets_.back(), group, interfaceAddress, error)) return true;
    ::close(fd);
    sockets_.pop_back();
    return false;
}

}  // namespace qv
