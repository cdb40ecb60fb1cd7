#pragma once
// The slots of a web server's open connections, shared so that slow or idle callers cannot shut
// out logged-in browsers and paired clients. Whether a request proves a login or a pairing is only
// known once it has been read, so the slots are handed out in stages:
//
//   - at most 64 connections at once;
//   - at most 48 of them still reading their request, so that some slots are always left for
//     requests that are already in;
//   - at most 48 answers to requests without proof of a login or pairing; the remaining 16 are kept
//     for requests that carry one (a third party cannot use them up);
//   - at most 16 unproven connections from one address and 32 from one network (an IPv4 /24, an
//     IPv6 /64); a proven request no longer counts there.
//
// An address at its share is refused: it cannot push out anything, not even its own connections.
// When a new connection finds its network or the whole server full, the oldest connection in that
// scope that has not yet sent its whole request head is closed to make room,
// or, when every head there is in, the oldest one still sending its body (the caller reads that
// one first: a request already waiting in its socket is not cut off). A slow request cannot
// hold a slot against newer callers; a connection whose request is in is never closed for room.
// A connection holds its slot from acceptance until its answer is completely written (or until it
// is closed without one); the drain that follows is bounded by the response finisher. Thread-safe:
// the reading loop takes slots and marks heads, the workers settle requests and the finisher's
// callbacks release.
//
//   auto admission = slots.take(peer);
//   while (!admission.ticket && admission.full != ConnectionSlots::Scope::none)
//       if (const auto victim = slots.oldestUnfinished(peer, admission.full)) { close(victim); ... }
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class ConnectionSlots {
public:
    static constexpr int maxOpen = 64;
    static constexpr int maxReading = 48;
    static constexpr int maxUnproven = 48;  // answers to requests without a login or pairing
    static constexpr int maxPerPeer = 16;
    static constexpr int maxPerNetwork = 32;

    using Ticket = std::uint64_t;  // in the order of acceptance: a smaller one is older
    // Where a connection found no room: its address, its network, or the server as a whole.
    enum class Scope { none, peer, network, all };
    struct Admission {
        std::optional<Ticket> ticket;  // the connection's slot
        Scope full = Scope::none;      // without a ticket: the scope that is full
    };

    // A slot for a new connection from `peer` (an address in text), or the scope that is full.
    Admission take(const std::string& peer);
    // The connection to close for room in the scope of `peer`: the oldest without its whole head,
    // else the oldest still reading its body; none when every request there is in, or when the
    // scope is the peer's own share (then the new connection is refused).
    std::optional<Ticket> oldestUnfinished(const std::string& peer, Scope scope) const;
    // The connection's request head is complete: it gives way only after those without one.
    void headComplete(Ticket ticket);
    // The whole request is in. A proven one no longer counts for its address and network and may
    // use the reserve. False when unproven answers already fill their share: the caller answers
    // that the server is busy (the slot is held until that answer is written).
    bool settle(Ticket ticket, bool proven);
    void release(Ticket ticket);
    int open() const;

    // The network a peer belongs to for its share: the first three bytes of an IPv4 address, the
    // first eight of an IPv6 address; any other text is a network of its own.
    static std::string networkOf(const std::string& peer);

private:
    enum class Stage { reading, answering };
    struct Slot {
        std::string peer;
        std::string network;
        Stage stage = Stage::reading;
        bool headComplete = false;
        bool proven = false;
    };
    void leaveShares(const Slot& slot);

    mutable std::mutex lock_;
    Ticket next_ = 1;
    std::map<Ticket, Slot> slots_;
    int reading_ = 0;
    int unprovenAnswers_ = 0;
    std::map<std::string, int> perPeer_;
    std::map<std::string, int> perNetwork_;
};

}  // namespace qv
