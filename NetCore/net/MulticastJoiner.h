#pragma once
// Multicast memberships for a receiver that needs more groups than one socket may hold. Linux
// allows 20 memberships per socket by default (net.ipv4.igmp_max_memberships), so the joins are
// spread over join-only sockets of their own; a receiver bound to the wildcard address gets the
// groups' datagrams through any socket's membership. Closing the joiner ends its memberships.
//
//   MulticastJoiner joins;
//   if (!joins.join("239.255.0.1", "10.0.0.5")) report("Beitritt abgelehnt");
//
// Main queue (or one owner thread) only.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class MulticastJoiner {
public:
    explicit MulticastJoiner(std::size_t perSocket = 20);
    ~MulticastJoiner();
    MulticastJoiner(const MulticastJoiner&) = delete;
    MulticastJoiner& operator=(const MulticastJoiner&) = delete;

    // Joins the group on the interface with the given address; false when the system refused it
    // (also with a fresh socket) or an address does not parse.
    bool join(const std::string& group, const std::string& interfaceAddress);
    // Renews a membership: one already held is left and joined again on its own socket (the host
    // announces it anew to the switches' IGMP snooping); one not held is joined. Never adds a
    // second membership of the same group and interface.
    bool renew(const std::string& group, const std::string& interfaceAddress);
    void closeAll();

    std::size_t socketCount() const { return sockets_.size(); }
    std::size_t membershipCount() const;

private:
    struct Slot {
        int fd = -1;
        std::size_t members = 0;
    };
    bool joinOn(Slot& slot, const std::string& group, const std::string& interfaceAddress, int& error);
    std::size_t perSocket_;
    std::vector<Slot> sockets_;
    std::map<std::pair<std::string, std::string>, int> holders_;  // (group, interface) -> fd
};

}  // namespace qv
