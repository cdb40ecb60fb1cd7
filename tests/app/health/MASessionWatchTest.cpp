// The console-session watch in virtual time: stations of the MA-Net simulator (its datagrams fed
// to a packet accumulator as if they came from loopback) or made by hand, one pass a second.
#include <gtest/gtest.h>

#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/health/MAKeys.h"
#include "Quorvantis/network/PacketAccumulator.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

constexpr const char* watchSimSession = "ma/ma2/name/SIM-Show/";
constexpr const char* watchSimLabel = "MA-Net2-Session \u201ESIM-Show\u201C";

class MASessionWatch : public HealthFixture {
protected:
    PacketAccumulator acc;
    MASimulator::Config sim;
    std::vector<NetDevice> devices;

    // One simulator tick as received from loopback, drained as the packet refresh does.
    std::vector<MANetStation> simStations() {
        for (const auto& d : MASimulator::tickPackets(sim)) {
            UDPPacket p;
            p.data = d.payload;
            p.sourceIP = "127.0.0.1";
            p.interfaceIndex = 1;
            p.time = fake.now();
            acc.handleMANet(p, d.port == MASimulator::ma3Port ? MANet::Version::ma3 : MANet::Version::ma2);
        }
        std::vector<MANetStation> out;
        for (auto& [ip, entry] : acc.drainMA()) {
            MANetStation s;
            s.ip = ip;
            s.version = entry.version;
            s.lastSeen = entry.lastSeen;
            s.interface = "lo";
            s.info = entry.info;
            out.push_back(std::move(s));
        }
        return out;
    }
    // `seconds` passes of the watch, one per virtual second, fed by the simulator.
    void runSim(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            wait(1);
            health->observeMA(simStations(), devices);
        }
    }
    void pass(const std::vector<MANetStation>& stations) { health->observeMA(stations, devices); }

    // A hand-made MA-Net2 station heard `secondsAgo` before now.
    MANetStation ma2(const std::string& ip, const std::string& name, const std::string& master,
                     std::optional<int> number, const std::string& session, int type = 1,
                     const std::string& adapter = "eth0", double secondsAgo = 0) const {
        MANetStation s;
        s.ip = ip;
        s.version = MANet::Version::ma2;
        s.lastSeen = fake.now() - fromSeconds(secondsAgo);
        s.interface = adapter;
        s.info.name = name;
        s.info.masterIP = master;
        s.info.sessionNumber = number;
        s.info.sessionName = session;
        s.info.deviceType = type;
        return s;
    }
};

TEST_F(MASessionWatch, SimulatorSessionsAreGroupedAndPublishedByKey) {
    runSim(2);
    const auto& sessions = health->maSessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, "ma2/name/SIM-Show");
    EXPECT_EQ(sessions[0].masterIP, std::optional<std::string>("127.0.0.105"));
    EXPECT_EQ(sessions[0].members.size(), 3u);
    // The backup announces priority 2, the NPU is no console: only the backup may take over.
    EXPECT_EQ(sessions[0].fallbackIPs, (std::optional<std::vector<std::string>>{{"127.0.0.104"}}));
    EXPECT_EQ(sessions[1].version, MANet::Version::ma3);
    EXPECT_EQ(sessions[1].members.size(), 4u);
    EXPECT_TRUE(health->problems().empty());
    // Seen within the first 30 s: present since the start of watching.
    ASSERT_TRUE(sessions[0].sinceStart);
    EXPECT_EQ(sessions[0].sinceStart->size(), 3u);
}

TEST_F(MASessionWatch, ASilentMemberOpensTenSecondsAfterCountingAsAbsentDatedFromItsLastAnnouncement) {
    const std::string key = std::string(watchSimSession) + "127.0.0.104";
    runSim(3);
    // Silent for 20 s: absent from 15 s on, but back before the 10 s delay ran out.
    sim.faults.backupOffline = true;
    runSim(20);
    sim.faults.backupOffline = false;
    runSim(2);
    EXPECT_FALSE(health->problem(key));

    sim.faults.backupOffline = true;
    const auto lastHeard = fake.now();
    runSim(24);
    EXPECT_FALSE(health->problem(key));
    runSim(1);
    const NetProblem* p = health->problem(key);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->start, lastHeard);
    EXPECT_EQ(p->device, "SIM MA2 Backup");
    EXPECT_EQ(p->text, std::string("nicht mehr in der ") + watchSimLabel);
    EXPECT_EQ(p->severity, NetSeverity::high);

    // Back: closed 5 s after it is heard again, with the return text.
    sim.faults.backupOffline = false;
    runSim(5);
    EXPECT_TRUE(health->problem(key));
    runSim(1);
    EXPECT_FALSE(health->problem(key));
    ASSERT_FALSE(health->resolved().empty());
    const auto& closed = health->resolved().front();
    EXPECT_EQ(closed.id, key);
    EXPECT_EQ(closed.clearedText.value_or("").rfind(std::string("hatte die ") + watchSimLabel + " verlassen \u2013 nach ", 0), 0u)
        << closed.clearedText.value_or("");
}

TEST_F(MASessionWatch, TwoMastersOfOneNumberOnOneAdapterCollideAfterFifteenSeconds) {
    struct Case {
        const char* what;
        std::string adapterB;
        bool collides;
    };
    for (const auto& c : {Case{"same adapter", "eth0", true}, Case{"two adapters", "eth1", false}}) {
        SCOPED_TRACE(c.what);
        const auto stations = [&](int numberB) {
            return std::vector<MANetStation>{ma2("10.0.0.1", "Pult A", "10.0.0.1", 5, "Show A"),
                                             ma2("10.0.0.2", "Pult B", "10.0.0.2", numberB, "Show B", 1, c.adapterB),
                                             ma2("10.0.0.3", "Fader", "10.0.0.1", 5, "Show A")};
        };
        for (int i = 0; i < 15; ++i) {
            pass(stations(5));
            EXPECT_FALSE(health->problem("ma/ma2/id/5/collision"));
            wait(1);
        }
        pass(stations(5));
        std::set<std::string> keys;
        for (const auto& s : health->maSessions()) keys.insert(s.id);
        EXPECT_EQ(keys, (std::set<std::string>{"ma2/id/5", "ma2/id/5@10.0.0.2"}));
        const NetProblem* p = health->problem("ma/ma2/id/5/collision");
        ASSERT_EQ(p != nullptr, c.collides);
        if (!p) continue;
        EXPECT_EQ(p->device, "MA2-Session-ID 5");
        EXPECT_EQ(p->text,
                  "Session-Kollision: ID 5 wird von 2 Sessions benutzt \u2013 \u201EShow A\u201C (Master Pult A, 2 "
                  "Stationen) und \u201EShow B\u201C (Master Pult B, 1 Stationen). Pulte und NPUs k\u00F6nnen zwischen "
                  "den Sessions springen; eine Session auf eine andere ID umstellen.");
        // One console moves to another number: closed in the same pass.
        wait(1);
        pass(stations(6));
        EXPECT_FALSE(health->problem("ma/ma2/id/5/collision"));
    }
}

TEST_F(MASessionWatch, EqualFollowersLeaveThePlainKeyToTheLowerAddress) {
    pass({ma2("10.0.0.9", "B", "10.0.0.9", 5, "B"), ma2("10.0.0.10", "A", "10.0.0.10", 5, "A")});
    std::set<std::string> keys;
    for (const auto& s : health->maSessions()) keys.insert(s.id);
    // "10.0.0.10" sorts before "10.0.0.9" as text.
    EXPECT_EQ(keys, (std::set<std::string>{"ma2/id/5", "ma2/id/5@10.0.0.9"}));
}

TEST_F(MASessionWatch, StationsWithoutUsableKeysAndNodesFindTheirSessions) {
    auto zeroSession = ma2("10.0.0.20", "MA3", "", std::nullopt, "");
    zeroSession.version = MANet::Version::ma3;
    zeroSession.info.sessionID = "0000000000000000";
    auto node = ma2("10.0.0.30", "Node", "", std::nullopt, "", 6);
    node.info.joinedSession = 5;
    auto byName = ma2("10.0.0.40", "Nachzügler", "10.0.0.1", std::nullopt, "");
    pass({ma2("10.0.0.1", "Pult", "10.0.0.1", 5, "Show"), ma2("10.0.0.2", "Leer", "0.0.0.0", std::nullopt, ""),
          zeroSession, node, byName});
    std::map<std::string, std::set<std::string>> members;
    for (const auto& s : health->maSessions())
        for (const auto& m : s.members) members[s.id].insert(m.ip);
    EXPECT_EQ(members, (std::map<std::string, std::set<std::string>>{
                           {"ma2/id/5", {"10.0.0.1", "10.0.0.30"}}, {"ma2/name/Show", {"10.0.0.40"}}}));
}

// A session name may contain "/": the key writes it as one piece, so the problem keys, the saved
// session of a problem and the clean-up when the name moves to a numbered session all still fit.
TEST_F(MASessionWatch, SessionNamesWithSlashesKeepTheirKeysWhole) {
    auto a = ma2("10.0.0.1", "Pult", "10.0.0.1", std::nullopt, "Tour/2026");
    auto b = ma2("10.0.0.2", "Fader", "10.0.0.1", std::nullopt, "Tour/2026");
    a.info.softwareVersion = "3.9.60.91";
    b.info.softwareVersion = "3.9.60.65";
    for (int i = 0; i <= 30; ++i) {
        a.lastSeen = b.lastSeen = fake.now();
        pass({a, b});
        wait(1);
    }
    const std::string session = "ma2/name/Tour%2F2026";
    ASSERT_EQ(health->maSessions().size(), 1u);
    EXPECT_EQ(health->maSessions()[0].id, session);
    const NetProblem* p = health->problem("ma/" + session + "/version");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->device, "MA-Net2-Session \u201ETour/2026\u201C");
    EXPECT_EQ(MASaved::sessionOf(p->id), session);

    // The same consoles now announce a session number with that name: the old key's problem goes.
    a.info.sessionNumber = b.info.sessionNumber = 7;
    a.lastSeen = b.lastSeen = fake.now();
    pass({a, b});
    EXPECT_FALSE(health->problem("ma/" + session + "/version"));
    EXPECT_FALSE(health->maMembers().count(session));
}

TEST_F(MASessionWatch, MasterAndPriorityChangesAreLoggedAndTheMasterChangeNotified) {
    auto a = ma2("10.0.0.1", "Pult A", "10.0.0.1", 5, "Show");
    auto b = ma2("10.0.0.2", "Pult B", "10.0.0.1", 5, "Show");
    a.info.masterPriority = b.info.masterPriority = 2;
    pass({a, b});
    EXPECT_TRUE(events().empty());  // first announcements log nothing
    wait(1);
    a.info.masterIP = b.info.masterIP = "10.0.0.2";
    b.info.masterPriority = 3;
    a.lastSeen = b.lastSeen = fake.now();
    pass({a, b});
    const std::string label = "MA-Net2-Session \u201EShow\u201C (ID 5)";
    std::vector<std::string> lines;
    for (const auto& e : events()) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{label + ": Master gewechselt von Pult A zu Pult B",
                                               "Master-Priorit\u00E4t: Pult B " + MANet::masterPriorityLabel(2) +
                                                   " \u2192 " + MANet::masterPriorityLabel(3)}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, label);
    EXPECT_EQ(notices[0].text, "Master gewechselt: Pult A \u2192 Pult B");
    EXPECT_EQ(notices[0].severity, AlarmSeverity::warning);
}

TEST_F(MASessionWatch, ANodeJoinIsLoggedOnceWithItsHandshakePeers) {
    auto console = ma2("10.0.0.1", "Pult", "10.0.0.1", 5, "Show");
    console.info.mac = "E4:4F:29:51:4D:01";
    auto node = ma2("10.0.0.30", "Node", "", std::nullopt, "", 6);
    node.info.joinedSession = 5;
    node.info.joinedAt = fake.now();
    node.info.joinedPeers = {"e4:4f:29:51:4d:01", "e4:4f:29:51:4d:99"};  // the second one is not heard
    for (int i = 0; i < 3; ++i) {
        pass({console, node});
        wait(1);
    }
    std::vector<std::string> lines;
    for (const auto& e : events()) lines.push_back(e.source + " " + e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "MA-Net Node: in MA-Net2-Session \u201EShow\u201C (ID 5) aufgenommen (Handschlag mit Pult)"}));
}

TEST_F(MASessionWatch, ASessionLeftWithOnlyItsNodeIsGoneAndFoldsItsMemberProblems) {
    auto console = ma2("10.0.0.1", "Pult", "10.0.0.1", 5, "Show");
    auto node = ma2("10.0.0.30", "Node", "", std::nullopt, "", 6);
    node.info.joinedSession = 5;
    const auto run = [&](int seconds, bool consoleHeard) {
        for (int i = 0; i < seconds; ++i) {
            wait(1);
            node.lastSeen = fake.now();
            if (consoleHeard) console.lastSeen = fake.now();
            pass({console, node});
        }
    };
    run(2, true);
    run(24, false);
    EXPECT_FALSE(health->problem("ma/ma2/id/5/gone"));
    run(1, false);
    const NetProblem* gone = health->problem("ma/ma2/id/5/gone");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->text, "nicht mehr sichtbar");
    EXPECT_EQ(gone->device, "MA-Net2-Session \u201EShow\u201C (ID 5)");
    EXPECT_FALSE(health->problem("ma/ma2/id/5/10.0.0.1"));  // folded into the gone problem
    run(6, true);
    EXPECT_FALSE(health->problem("ma/ma2/id/5/gone"));
    EXPECT_EQ(health->resolved().front().clearedText, std::optional<std::string>("wieder da"));
}

TEST_F(MASessionWatch, AMemberOfAVanishedSessionFoundInAnotherClosesNamingBoth) {
    auto a = ma2("10.0.0.1", "Pult A", "10.0.0.1", 5, "Show");
    auto b = ma2("10.0.0.2", "Pult B", "10.0.0.1", 5, "Show");
    for (int i = 0; i < 27; ++i) {
        wait(1);
        a.lastSeen = fake.now();
        if (i < 2) b.lastSeen = fake.now();
        pass({a, b});
    }
    ASSERT_TRUE(health->problem("ma/ma2/id/5/10.0.0.2"));
    // Both consoles now run session 6 "Neu": session 5 is gone from sight.
    for (auto* s : {&a, &b}) {
        s->info.sessionNumber = 6;
        s->info.sessionName = "Neu";
        s->lastSeen = fake.now();
    }
    wait(1);
    pass({a, b});
    EXPECT_FALSE(health->problem("ma/ma2/id/5/10.0.0.2"));
    const auto& closed = health->resolved().front();
    EXPECT_EQ(closed.id, "ma/ma2/id/5/10.0.0.2");
    EXPECT_EQ(closed.clearedKey, std::optional<std::string>("ma.session.moved"));
    EXPECT_NE(closed.clearedText.value_or("").find("nach "), std::string::npos);
    EXPECT_NE(closed.clearedText.value_or("").find(" in der MA-Net2-Session \u201ENeu\u201C (ID 6) ("), std::string::npos)
        << closed.clearedText.value_or("");
}

TEST_F(MASessionWatch, JoinTimesDistinguishTheStartOfWatchingAndSkipOfflineDevices) {
    const auto offline = addDevice(1, "Pult aus", "10.0.0.4");
    setOnline(offline, false);
    devices = monitor->config().devices;
    std::vector<MANetStation> heard{ma2("10.0.0.1", "A", "10.0.0.1", 5, "Show"), ma2("10.0.0.4", "D", "10.0.0.1", 5, "Show")};
    const auto start = fake.now();
    const auto runTo = [&](int second) {
        while (fake.now() < start + std::chrono::seconds(second)) {
            wait(1);
            for (auto& s : heard) s.lastSeen = fake.now();
            pass(heard);
        }
    };
    pass(heard);
    runTo(20);
    heard.push_back(ma2("10.0.0.2", "B", "10.0.0.1", 5, "Show"));
    runTo(40);
    heard.push_back(ma2("10.0.0.3", "C", "10.0.0.1", 5, "Show"));
    runTo(41);
    const auto& session = health->maSessions().at(0);
    ASSERT_TRUE(session.sessionSince && session.sinceStart);
    EXPECT_EQ(*session.sessionSince, (std::map<std::string, Clock::WallTime>{
                                         {"10.0.0.1", start}, {"10.0.0.2", start}, {"10.0.0.3", start + std::chrono::seconds(41)}}));
    EXPECT_EQ(*session.sinceStart, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
}

// A session problem carried over a restart waits while no session is visible at all; from the
// first pass that sees any session it closes quietly 300 s later unless its own session is back.
TEST_F(MASessionWatch, ARestoredProblemClosesQuietly300SecondsAfterSessionsAreVisibleAgain) {
    NetProblem saved;
    saved.id = "ma/ma2/id/9/gone";
    saved.device = "MA-Net2-Session \u201EAlt\u201C (ID 9)";
    saved.text = "nicht mehr sichtbar";
    saved.severity = NetSeverity::high;
    saved.start = fake.now();
    saved.notified = true;
    health->restoreMA(MASaved{{saved}, {{"ma2/id/9", {{"10.0.0.9", "Pult"}}}}, {}});
    for (int i = 0; i < 400; ++i) {
        wait(1);
        pass({});
    }
    ASSERT_TRUE(health->problem(saved.id));
    auto other = ma2("10.0.0.1", "Pult A", "10.0.0.1", 5, "Show");
    for (int i = 0; i <= 300; ++i) {
        EXPECT_TRUE(health->problem(saved.id)) << i;
        other.lastSeen = fake.now();
        pass({other});
        wait(1);
    }
    EXPECT_FALSE(health->problem(saved.id));
    EXPECT_TRUE(health->maRestored().empty());
    EXPECT_NE(log().back().find("nicht mehr sichtbar \u2013 Abschluss nach Neustart, Session nicht mehr zu sehen"),
              std::string::npos)
        << log().back();
}

}  // namespace
}  // namespace qv::test
