// The universe table's rules: status by conflict and active senders, sender lines, receivers,
// the empty state and the header's sort order (stable, upper case before lower case).
#include "Quorvantis/network/UniverseRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::universe_rows_test {
namespace {

using namespace std::chrono_literals;
const Clock::WallTime built = Clock::WallTime{} + std::chrono::hours(500000);

SourceState source(std::string name, std::string ip, std::chrono::milliseconds ago, std::optional<int> priority = {},
                   bool terminated = false) {
    SourceState s;
    s.id = ip;
    s.name = std::move(name);
    s.ip = std::move(ip);
    s.priority = priority;
    s.fps = 43.6;
    s.lastSeen = built - ago;
    s.interface = "Ethernet eth0 (10.0.0.0/24)";
    s.terminated = terminated;
    return s;
}

UniverseState universe(NetProtocol proto, int number, std::vector<SourceState> sources = {},
                       std::vector<std::string> receivers = {}) {
    UniverseState u;
    u.key = {proto, number};
    u.sources = std::move(sources);
    u.receivers = std::move(receivers);
    u.builtAt = built;
    return u;
}

struct StatusCase {
    const char* what;
    UniverseState universe;
    bool nodeOutput;
    std::string text;
    std::string symbol;
    UniverseTone tone;
};

TEST(UniverseRows, StatusFollowsConflictNodeOutputAndActiveSenders) {
    const std::vector<StatusCase> cases = {
        {"Art-Net, two active", universe(NetProtocol::artnet, 1, {source("A", "10.0.0.1", 100ms), source("B", "10.0.0.2", 200ms)}),
         false, "Konflikt", "exclamationmark.2", UniverseTone::red},
        {"sACN 100 and 90", universe(NetProtocol::sacn, 1, {source("A", "10.0.0.1", 0ms, 100), source("B", "10.0.0.2", 0ms, 90)}),
         false, "OK", "checkmark.circle", UniverseTone::green},
        {"sACN 100 and 100", universe(NetProtocol::sacn, 1, {source("A", "10.0.0.1", 0ms, 100), source("B", "10.0.0.2", 0ms, 100)}),
         false, "Konflikt", "exclamationmark.2", UniverseTone::red},
        {"MA-Net2 never clashes", universe(NetProtocol::manet2, 1, {source("A", "10.0.0.1", 0ms, 100), source("B", "10.0.0.2", 0ms, 100)}),
         false, "OK", "checkmark.circle", UniverseTone::green},
        {"Art-Net node outputs", universe(NetProtocol::artnet, 3), true, "Node gibt aus", "arrow.down.circle", UniverseTone::blue},
        {"Art-Net node outputs, stale sender", universe(NetProtocol::artnet, 3, {source("A", "10.0.0.1", 5s)}), true,
         "Node gibt aus", "arrow.down.circle", UniverseTone::blue},
        {"sACN with node output, no sender", universe(NetProtocol::sacn, 3), true, "kein Sender", "pause.circle", UniverseTone::orange},
        {"sACN with node output, lost", universe(NetProtocol::sacn, 3, {source("A", "10.0.0.1", 5s)}), true, "verloren", "pause.circle",
         UniverseTone::orange},
        {"Art-Net active beats node output", universe(NetProtocol::artnet, 3, {source("A", "10.0.0.1", 1s)}), true, "OK",
         "checkmark.circle", UniverseTone::green},
        {"terminated only", universe(NetProtocol::sacn, 4, {source("A", "10.0.0.1", 0ms, {}, true)}), false, "verloren",
         "pause.circle", UniverseTone::orange},
    };
    for (const auto& c : cases) {
        const auto status = UniverseRows::status(c.universe, c.nodeOutput);
        EXPECT_EQ(status.text, c.text) << c.what;
        EXPECT_EQ(status.symbol, c.symbol) << c.what;
        EXPECT_EQ(status.tone, c.tone) << c.what;
        EXPECT_EQ(UniverseRows::row(c.universe, c.nodeOutput).conflict, c.text == "Konflikt") << c.what;
        EXPECT_EQ(status.tooltip.empty(), c.text != "Node gibt aus") << c.what;
    }
    EXPECT_EQ(UniverseRows::status(universe(NetProtocol::artnet, 3), true).tooltip,
              "Kein DMX beim Rechner sichtbar, aber der Node meldet Datenausgabe – das Pult sendet per Unicast direkt an "
              "den Node. Zum Mitlesen „Als Empfänger anmelden“ einschalten.");
}

struct LineCase {
    const char* what;
    NetProtocol proto;
    SourceState source;
    bool active;
    std::string priority;
};

TEST(UniverseRows, SenderLinesCarryDotPriorityRateAndAdapter) {
    const std::vector<LineCase> cases = {
        {"2.9 s ago", NetProtocol::sacn, source("A", "10.0.0.1", 2900ms), true, ""},
        {"3.0 s ago", NetProtocol::sacn, source("A", "10.0.0.1", 3000ms), false, ""},
        {"terminated", NetProtocol::sacn, source("A", "10.0.0.1", 0ms, 100, true), false, "Prio 100"},
        {"MA-Net2 NPU", NetProtocol::manet2, source("A", "10.0.0.1", 0ms, 100), true, "NPU · Ausgabe"},
        {"MA-Net2 console", NetProtocol::manet2, source("A", "10.0.0.1", 0ms, 50), true, "Pult"},
        {"sACN 200", NetProtocol::sacn, source("A", "10.0.0.1", 0ms, 200), true, "Prio 200"},
        {"Art-Net 0", NetProtocol::artnet, source("A", "10.0.0.1", 0ms, 0), true, "Prio 0"},
    };
    for (const auto& c : cases) {
        const auto u = universe(c.proto, 1, {c.source});
        const auto line = UniverseRows::senderLine(u, c.source);
        EXPECT_EQ(line.active, c.active) << c.what;
        EXPECT_EQ(line.priority, c.priority) << c.what;
        EXPECT_EQ(line.name, "A") << c.what;
        EXPECT_EQ(line.ip, "10.0.0.1") << c.what;
        EXPECT_EQ(line.rate, "44 Hz") << c.what;
        EXPECT_EQ(line.tooltip, "Empfangen über Ethernet eth0 (10.0.0.0/24)") << c.what;
    }
}

TEST(UniverseRows, EveryListedSenderGetsALineInModelOrder) {
    const auto u = universe(NetProtocol::artnet, 17, {source("Z", "10.0.0.9", 10s), source("a", "10.0.0.1", 0ms)});
    const auto row = UniverseRows::row(u, false);
    ASSERT_EQ(row.senders.size(), 2u);
    EXPECT_EQ(row.senders[0].name, "Z");
    EXPECT_FALSE(row.senders[0].active);
    EXPECT_TRUE(row.senders[1].active);
    EXPECT_EQ(row.protocol, "Art-Net");
    EXPECT_EQ(row.universe, "17 (0:1:1)");
}

TEST(UniverseRows, ReceiversJoinedOrDashPerProtocol) {
    struct Case {
        UniverseState universe;
        std::string text;
        UniverseTone tone;
    };
    const std::vector<Case> cases = {
        {universe(NetProtocol::artnet, 1, {}, {"Node A", "Node B"}), "Node A, Node B", UniverseTone::primary},
        {universe(NetProtocol::sacn, 1), "– (sACN-Empfänger melden sich nicht)", UniverseTone::secondary},
        {universe(NetProtocol::artnet, 1), "–", UniverseTone::secondary},
        {universe(NetProtocol::manet2, 1), "–", UniverseTone::secondary},
    };
    for (const auto& c : cases) {
        const auto cell = UniverseRows::receivers(c.universe);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.tone, c.tone);
    }
}

TEST(UniverseRows, EmptyStateNamesTheTypedUniversesWhileRunning) {
    const auto running = UniverseRows::emptyState(true, "1-4");
    EXPECT_EQ(running.title, "Noch keine Universen gesehen");
    EXPECT_EQ(running.symbol, "square.grid.3x3");
    EXPECT_EQ(running.description,
              "sACN: Quellen mit Universe Discovery werden automatisch erkannt, zusätzlich werden die Universen 1-4 "
              "abgehört (einstellbar im Gerät „Einstellungen“ → Netzwerk). Art-Net: Broadcast-DMX und alle "
              "Node-Ausgänge.");
    EXPECT_EQ(UniverseRows::emptyState(false, "1-4").description, "Überwachung starten.");
}

std::vector<std::string> order(const std::vector<UniverseState>& universes) {
    std::vector<std::string> result;
    for (const auto& u : universes) result.push_back(std::string(rawValue(u.key.proto)) + ":" + std::to_string(u.key.number));
    return result;
}

TEST(UniverseRows, DefaultOrderIsProtocolByCharacterValueThenNumber) {
    const std::vector<UniverseState> seen = {universe(NetProtocol::sacn, 2), universe(NetProtocol::artnet, 10),
                                             universe(NetProtocol::manet2, 1), universe(NetProtocol::sacn, 1),
                                             universe(NetProtocol::artnet, 2)};
    EXPECT_EQ(order(UniverseRows::sorted(seen, UniverseRows::initialOrder())),
              (std::vector<std::string>{"Art-Net:2", "Art-Net:10", "MA-Net2:1", "sACN:1", "sACN:2"}));
}

TEST(UniverseRows, HeaderClicksPutTheColumnFirstAndTurnItRound) {
    using C = UniverseColumn;
    struct Case {
        UniverseSortOrder before;
        C column;
        UniverseSortOrder after;
    };
    const std::vector<Case> cases = {
        {UniverseRows::initialOrder(), C::status, {{C::status, true}, {C::protocol, true}, {C::universe, true}}},
        {UniverseRows::initialOrder(), C::protocol, {{C::protocol, false}, {C::universe, true}}},
        {{{C::protocol, false}, {C::universe, true}}, C::protocol, {{C::protocol, true}, {C::universe, true}}},
        {UniverseRows::initialOrder(), C::universe, {{C::universe, true}, {C::protocol, true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(UniverseRows::clicked(c.before, c.column), c.after);
}

TEST(UniverseRows, StatusSortListsConflictsThenSilentThenOK) {
    const std::vector<UniverseState> seen = {
        universe(NetProtocol::sacn, 1, {source("A", "10.0.0.1", 0ms)}),                                   // OK
        universe(NetProtocol::artnet, 5),                                                                 // node output / none
        universe(NetProtocol::artnet, 6, {source("A", "10.0.0.1", 0ms), source("B", "10.0.0.2", 0ms)}),  // conflict
        universe(NetProtocol::sacn, 7, {source("A", "10.0.0.1", 9s)}),                                   // lost
    };
    const auto ascending = UniverseRows::sorted(seen, UniverseRows::clicked(UniverseRows::initialOrder(), UniverseColumn::status));
    EXPECT_EQ(order(ascending), (std::vector<std::string>{"Art-Net:6", "Art-Net:5", "sACN:7", "sACN:1"}));
    const auto rows = UniverseRows::rows(seen, {{UniverseColumn::status, true}}, [](int n) { return n == 5; });
    EXPECT_EQ(rows[1].status.text, "Node gibt aus");
    EXPECT_EQ(rows[0].key.number, 6);
}

TEST(UniverseRows, SenderSortIgnoresCaseUsesFirstSenderAndKeepsTies) {
    const std::vector<UniverseState> seen = {
        universe(NetProtocol::sacn, 1, {source("beta", "10.0.0.1", 0ms), source("Aaa", "10.0.0.2", 0ms)}),
        universe(NetProtocol::sacn, 2, {source("Alpha", "10.0.0.3", 0ms)}),
        universe(NetProtocol::sacn, 3),
        universe(NetProtocol::sacn, 4, {source("ALPHA", "10.0.0.4", 0ms)}),
    };
    EXPECT_EQ(order(UniverseRows::sorted(seen, {{UniverseColumn::sender, true}})),
              (std::vector<std::string>{"sACN:3", "sACN:2", "sACN:4", "sACN:1"}));
    EXPECT_EQ(order(UniverseRows::sorted(seen, {{UniverseColumn::sender, false}})),
              (std::vector<std::string>{"sACN:1", "sACN:2", "sACN:4", "sACN:3"}));
    EXPECT_EQ(UniverseRows::sortSender(universe(NetProtocol::sacn, 1, {source("Ärger", "x", 0ms)})), "ärger");
}

TEST(UniverseRows, ReceiverSortKeyJoinsWithoutBlankInLowerCase) {
    EXPECT_EQ(UniverseRows::sortReceivers(universe(NetProtocol::artnet, 1, {}, {"Node B", "node a"})), "node b,node a");
    EXPECT_EQ(UniverseRows::sortReceivers(universe(NetProtocol::artnet, 1)), "");
    const std::vector<UniverseState> seen = {universe(NetProtocol::artnet, 1, {}, {"b"}), universe(NetProtocol::artnet, 2, {}, {"A"}),
                                             universe(NetProtocol::artnet, 3)};
    EXPECT_EQ(order(UniverseRows::sorted(seen, {{UniverseColumn::receivers, true}})),
              (std::vector<std::string>{"Art-Net:3", "Art-Net:2", "Art-Net:1"}));
}

}  // namespace
}  // namespace qv::universe_rows_test
