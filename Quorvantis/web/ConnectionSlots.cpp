#include "Quorvantis/web/ConnectionSlots.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>

namespace qv {

namespace {

int countOf(const std::map<std::string, int>& counts, const std::string& key) {
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

void lower(std::map<std::string, int>& counts, const std::string& key) {
    const auto it = counts.find(key);
    if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

std::string ConnectionSlots::networkOf(const std::string& peer) {
    in_addr v4{};
    if (::inet_pton(AF_INET, peer.c_str(), &v4) == 1) {
        const auto* b = reinterpret_cast<const unsigned char*>(&v4.s_addr);
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.0/24", b[0], b[1], b[2]);
        return text;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, peer.c_str(), &v6) == 1) {
        for (int i = 8; i < 16; ++i) v6.s6_addr[i] = 0;
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/64";
    }
    return peer;
}

ConnectionSlots::Admission ConnectionSlots::take(const std::string& peer) {
    const std::string network = networkOf(peer);
    std::lock_guard guard(lock_);
    if (countOf(perPeer_, peer) >= maxPerPeer) return {std::nullopt, Scope::peer};
    if (countOf(perNetwork_, network) >= maxPerNetwork) return {std::nullopt, Scope::network};
    if (static_cast<int>(slots_.size()) >= maxOpen || reading_ >= maxReading) return {std::nullopt, Scope::all};
    const Ticket ticket = next_++;
    slots_.emplace(ticket, Slot{peer, network});
    ++reading_;
    ++perPeer_[peer];
    ++perNetwork_[network];
    return {ticket, Scope::none};
}

std::optional<ConnectionSlots::Ticket> ConnectionSlots::oldestUnfinished(const std::string& peer, Scope scope) const {
    if (scope == Scope::none || scope == Scope::peer) return std::nullopt;
    const std::string network = scope == Scope::network ? networkOf(peer) : std::string{};
    std::lock_guard guard(lock_);
    std::optional<Ticket> sendingBody;
    for (const auto& [ticket, slot] : slots_) {  // oldest first
        if (slot.stage != Stage::reading) continue;
        if (scope == Scope::network && slot.network != network) continue;
        if (!slot.headComplete) return ticket;
        if (!sendingBody) sendingBody = ticket;
    }
    return sendingBody;
}

void ConnectionSlots::headComplete(Ticket ticket) {
    std::lock_guard guard(lock_);
    const auto it = slots_.find(ticket);
    if (it != slots_.end()) it->second.headComplete = true;
}

void ConnectionSlots::leaveShares(const Slot& slot) {
    lower(perPeer_, slot.peer);
    lower(perNetwork_, slot.network);
}

bool ConnectionSlots::settle(Ticket ticket, bool proven) {
    std::lock_guard guard(lock_);
    const auto it = slots_.find(ticket);
    if (it == slots_.end() || it->second.stage != Stage::reading) return true;
    Slot& slot = it->second;
    --reading_;
    slot.stage = Stage::answering;
    slot.headComplete = true;
    if (proven) {
        slot.proven = true;
        leaveShares(slot);
        return true;
    }
    // Counted even beyond the share: the busy answer holds its slot until it is written.
    return unprovenAnswers_++ < maxUnproven;
}

void ConnectionSlots::release(Ticket ticket) {
    std::lock_guard guard(lock_);
    const auto it = slots_.find(ticket);
    if (it == slots_.end()) return;
    const Slot& slot = it->second;
    if (slot.stage == Stage::reading) --reading_;
    else if (!slot.proven) --unprovenAnswers_;
    if (!slot.proven) leaveShares(slot);
    slots_.erase(it);
}

int ConnectionSlots::open() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(slots_.size());
}

}  // namespace qv
