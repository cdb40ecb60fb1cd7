#pragma once
// The count of a web server's open connections, with a share per peer: at most 64 at once, and
// at most 48 from one address, so that one client cannot take every slot and shut the others out.
// A connection holds its slot from acceptance until its answer is completely written (or until
// it is closed without one); the drain that follows is bounded by the response finisher. Shared
// by the server and the callbacks that outlive it.
#include <map>
#include <mutex>
#include <string>

namespace qv {

class ConnectionSlots {
public:
    static constexpr int maxOpen = 64;
    static constexpr int maxPerPeer = 48;

    // False when all slots, or all of this peer's share, are taken: the caller closes the socket.
    bool take(const std::string& peer);
    void release(const std::string& peer);
    int open() const;

private:
    mutable std::mutex lock_;
    int open_ = 0;
    std::map<std::string, int> perPeer_;
};

}  // namespace qv
