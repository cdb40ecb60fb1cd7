#include "Quorvantis/web/ConnectionSlots.h"

namespace qv {

bool ConnectionSlots::take(const std::string& peer) {
    std::lock_guard guard(lock_);
    if (open_ >= maxOpen) return false;
    int& mine = perPeer_[peer];
    if (mine >= maxPerPeer) return false;
    ++mine;
    ++open_;
    return true;
}

void ConnectionSlots::release(const std::string& peer) {
    std::lock_guard guard(lock_);
    const auto it = perPeer_.find(peer);
    if (it == perPeer_.end()) return;
    --open_;
    if (--it->second == 0) perPeer_.erase(it);
}

int ConnectionSlots::open() const {
    std::lock_guard guard(lock_);
    return open_;
}

}  // namespace qv
