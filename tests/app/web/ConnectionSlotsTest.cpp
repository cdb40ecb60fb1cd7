// The slot policy of the web servers on its own: the network of an address, who gets a slot, which
// connection gives way when a scope is full, and the share of answers without a login or pairing.
#include "Quorvantis/web/ConnectionSlots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using Scope = ConnectionSlots::Scope;

TEST(ConnectionSlots, NetworkOfAnAddress) {
    struct Case {
        std::string peer, network;
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.0/24"},
        {"192.168.1.255", "192.168.1.0/24"},
        {"192.168.2.1", "192.168.2.0/24"},
        {"127.1.0.3", "127.1.0.0/24"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::ffff", "2001:db8:1:2::/64"},
        {"fe80::1", "fe80::/64"},
        {"::1", "::/64"},
        {"", ""},              // no address known: a network of its own
        {"kein-ip", "kein-ip"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectionSlots::networkOf(c.peer), c.network) << c.peer;
}

// How the connections already held stand.
enum class Stage { noHead, sendingBody, answering, proven };

struct Held {
    std::string peer;
    int count;
    Stage stage;
};

struct AdmissionCase {
    const char* name;
    std::vector<Held> held;  // taken in this order; their tickets are numbered from 0
    std::string newcomer;
    Scope full;                 // Scope::none: the newcomer gets a slot
    std::optional<int> victim;  // with a full scope: the connection that gives way (by number)
};

std::vector<Held> sameStage(std::initializer_list<const char*> peers, int each, Stage stage) {
    std::vector<Held> list;
    for (const char* p : peers) list.push_back({p, each, stage});
    return list;
}

std::vector<Held> joined(std::vector<Held> a, const std::vector<Held>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ConnectionSlots, WhoGetsASlotAndWhoGivesWay) {
    const int peer = ConnectionSlots::maxPerPeer;
    const AdmissionCase cases[] = {
        {"room left", sameStage({"10.0.0.1"}, 10, Stage::noHead), "10.0.0.2", Scope::none, std::nullopt},
        {"an address at its share is refused, even with idle connections of its own",
         sameStage({"10.0.0.1"}, peer, Stage::noHead), "10.0.0.1", Scope::peer, std::nullopt},
        {"another address of that network still fits", sameStage({"10.0.0.1"}, peer, Stage::noHead), "10.0.0.2",
         Scope::none, std::nullopt},
        {"an address whose requests are all in is refused", sameStage({"10.0.0.1"}, peer, Stage::answering),
         "10.0.0.1", Scope::peer, std::nullopt},
        {"heads give way before bodies",
         joined(sameStage({"10.0.0.1"}, peer, Stage::sendingBody), sameStage({"10.0.0.2"}, peer, Stage::noHead)),
         "10.0.0.3", Scope::network, peer},
        {"a body still being sent gives way when every head is in",
         sameStage({"10.0.0.1", "10.0.0.2"}, peer, Stage::sendingBody), "10.0.0.3", Scope::network, 0},
        {"a network at its share: its oldest idle connection gives way",
         sameStage({"10.0.0.1", "10.0.0.2"}, peer, Stage::noHead), "10.0.0.3", Scope::network, 0},
        {"an IPv6 /64 is one network", sameStage({"2001:db8::1", "2001:db8::2"}, peer, Stage::noHead),
         "2001:db8::ffff:1", Scope::network, 0},
        {"the next IPv6 /64 is another network", sameStage({"2001:db8::1", "2001:db8::2"}, peer, Stage::noHead),
         "2001:db8:0:1::1", Scope::none, std::nullopt},
        {"proven requests leave the shares of their address", sameStage({"10.0.0.1"}, peer, Stage::proven),
         "10.0.0.1", Scope::none, std::nullopt},
        {"readers fill their share: the oldest idle connection anywhere gives way",
         sameStage({"10.1.0.1", "10.2.0.1", "10.3.0.1"}, peer, Stage::noHead), "10.4.0.1", Scope::all, 0},
        {"unproven answers leave the reserve free",
         sameStage({"10.1.0.1", "10.2.0.1", "10.3.0.1"}, peer, Stage::answering), "10.4.0.1", Scope::none,
         std::nullopt},
        {"every slot answering: refused",
         joined(sameStage({"10.1.0.1", "10.2.0.1", "10.3.0.1"}, peer, Stage::answering),
                sameStage({"10.4.0.1"}, peer, Stage::proven)),
         "10.5.0.1", Scope::all, std::nullopt},
        {"every slot taken, one idle: it gives way",
         joined(joined(sameStage({"10.1.0.1"}, 1, Stage::noHead),
                       sameStage({"10.1.0.2", "10.2.0.1", "10.3.0.1"}, peer, Stage::answering)),
                sameStage({"10.4.0.1"}, peer - 1, Stage::proven)),
         "10.5.0.1", Scope::all, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSlots slots;
        std::vector<ConnectionSlots::Ticket> tickets;
        for (const auto& h : c.held)
            for (int i = 0; i < h.count; ++i) {
                const auto admission = slots.take(h.peer);
                ASSERT_TRUE(admission.ticket) << h.peer << " #" << i;
                const auto ticket = *admission.ticket;
                tickets.push_back(ticket);
                if (h.stage == Stage::sendingBody) slots.headComplete(ticket);
                if (h.stage == Stage::answering || h.stage == Stage::proven) {
                    EXPECT_TRUE(slots.settle(ticket, h.stage == Stage::proven));
                }
            }
        EXPECT_EQ(slots.open(), static_cast<int>(tickets.size()));
        const auto admission = slots.take(c.newcomer);
        EXPECT_EQ(admission.full, c.full);
        EXPECT_EQ(admission.ticket.has_value(), c.full == Scope::none);
        if (c.full == Scope::none) continue;
        const auto victim = slots.oldestUnfinished(c.newcomer, c.full);
        ASSERT_EQ(victim.has_value(), c.victim.has_value());
        if (!victim) continue;
        EXPECT_EQ(*victim, tickets.at(static_cast<std::size_t>(*c.victim)));
        // Once the victim is gone, the newcomer gets its slot.
        slots.release(*victim);
        EXPECT_TRUE(slots.take(c.newcomer).ticket);
    }
}

TEST(ConnectionSlots, UnprovenAnswersKeepTheirShareAndReleasingGivesEverythingBack) {
    ConnectionSlots slots;
    std::vector<ConnectionSlots::Ticket> answered;
    // Three networks fill the share of unproven answers.
    for (int i = 0; i < ConnectionSlots::maxUnproven; ++i) {
        const auto ticket = slots.take("10." + std::to_string(i % 3) + ".0." + std::to_string(i % 3 + 1)).ticket;
        ASSERT_TRUE(ticket);
        EXPECT_TRUE(slots.settle(*ticket, false)) << i;
        answered.push_back(*ticket);
    }
    const auto late = slots.take("10.7.0.1").ticket;
    const auto proven = slots.take("10.7.0.1").ticket;
    ASSERT_TRUE(late && proven);
    EXPECT_FALSE(slots.settle(*late, false)) << "beyond the share: answered busy";
    EXPECT_TRUE(slots.settle(*proven, true)) << "the reserve";
    EXPECT_EQ(slots.open(), ConnectionSlots::maxUnproven + 2);
    slots.release(*late);
    slots.release(answered.front());
    const auto next = slots.take("10.7.0.1").ticket;
    ASSERT_TRUE(next);
    EXPECT_TRUE(slots.settle(*next, false)) << "a freed answer makes room";
    EXPECT_TRUE(slots.settle(*next, false)) << "settling twice changes nothing";

    for (std::size_t i = 1; i < answered.size(); ++i) slots.release(answered[i]);
    slots.release(*proven);
    slots.release(*next);
    slots.release(*next);  // twice: nothing more
    EXPECT_EQ(slots.open(), 0);
    // Everything is back: a full share of one address and every reading slot.
    for (int i = 0; i < ConnectionSlots::maxReading; ++i)
        ASSERT_TRUE(slots.take("10." + std::to_string(i / ConnectionSlots::maxPerPeer) + ".0.9").ticket) << i;
    EXPECT_EQ(slots.take("10.9.0.9").full, Scope::all);
}

}  // namespace
}  // namespace qv
