// The node evaluation of the health engine: announce passes, the node and site problems with their
// timing, texts and causes, where a node hangs, a node restart, and the reachability questions.
#include <gtest/gtest.h>

#include "Quorvantis/sites/SiteStore.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NodeEvaluationTest : public HealthFixture {
protected:
    std::vector<NetDevice> nodes;

    void TearDown() override {
        SiteStore::shared().setSites({});
        HealthFixture::TearDown();
    }

    void addNodes(int count) {
        for (int n = 1; n <= count; ++n)
            nodes.push_back(addDevice(n, "Node " + std::to_string(n), "10.0.1." + std::to_string(n), NetDeviceRole::node));
    }

    static std::string item(const NetDevice& device) { return "net:" + device.id; }

    // A station heard `ago` seconds before now at the device's address.
    MANetStation station(const NetDevice& device, double ago = 0) const {
        MANetStation s;
        s.ip = device.ip;
        s.lastSeen = fake.now() - fromSeconds(ago);
        return s;
    }

    void inputErrors(const NetDevice& device) {
        health->set(ProblemCall::forDevice("port/" + device.id + "/1/err", of(device), true, NetSeverity::average, 0, 0));
    }

    void timeout(const NetDevice& device) {
        health->noteNodeTimeout("SM_STATION_TIMEOUT " + device.ip + "(Node)", fake.now(), fake.now());
    }

    // A console time-out of the node, evaluated two minutes later: its "node/odd/" problem is open.
    std::string oddAfterTimeout(const NetDevice& device) {
        timeout(device);
        wait(120);
        health->evaluateNodes(fake.now());
        return "node/odd/" + device.id;
    }
};

TEST_F(NodeEvaluationTest, AnAnnouncePassWithoutAHeardNodeChangesNothingAndPassesEvaluateEveryTwoSeconds) {
    addNodes(2);
    const auto other = addDevice(9, "Pult", "10.0.0.9", NetDeviceRole::console);
    SiteStore::shared().setSites({Site{.id = "S1", .name = "Bühne", .items = {item(nodes[0])}}});
    setOnline(nodes[0], false);
    health->observeNodeAnnounces({station(other)}, monitor->config().devices, fake.now());
    EXPECT_TRUE(health->nodeWatch().siteOf.empty());
    EXPECT_TRUE(health->nodeOfflineAt().empty());
    EXPECT_EQ(health->lastNodeEval(), NetHealth::Time::min());

    health->observeNodeAnnounces({station(nodes[0]), station(other)}, monitor->config().devices, fake.now());
    EXPECT_EQ(health->nodeWatch().siteOf.at(nodes[0].id), "S1");
    EXPECT_EQ(health->nodeOfflineAt().at(nodes[0].id), fake.now());
    const auto first = health->lastNodeEval();
    EXPECT_EQ(first, fake.now());
    wait(1);
    health->observeNodeAnnounces({station(nodes[0])}, monitor->config().devices, fake.now());
    EXPECT_EQ(health->lastNodeEval(), first);
    // A node poll evaluates at once and moves the timestamp as well.
    SwitchStatus reading;
    reading.cpuPercent = 10;
    health->observeSwitch(nodes[1], reading, std::nullopt, {});
    EXPECT_EQ(health->lastNodeEval(), fake.now());
}

TEST_F(NodeEvaluationTest, AFindingOpensAfterTwoMinutesAndClosesHalfAnHourAfterItEnds) {
    addNodes(1);
    const std::string key = "node/odd/" + nodes[0].id;
    timeout(nodes[0]);
    wait(100);
    health->nodeWatch().timeouts.clear();
    health->evaluateNodes(fake.now());
    wait(30);
    health->evaluateNodes(fake.now());
    EXPECT_EQ(health->problem(key), nullptr);

    timeout(nodes[0]);
    wait(130);
    health->evaluateNodes(fake.now());
    const NetProblem* open = health->problem(key);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text, "verhält sich auffällig (Pult meldet Zeitüberschreitung) – Neustart prüfen");
    // Odd again within six hours of the first finding's alarm: information only.
    EXPECT_EQ(open->severity, NetSeverity::info);
    health->nodeWatch().timeouts.clear();
    health->evaluateNodes(fake.now());
    wait(1799);
    health->evaluateNodes(fake.now());
    EXPECT_NE(health->problem(key), nullptr);
    wait(1);
    health->evaluateNodes(fake.now());
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_EQ(health->resolved().front().clearedText, "wieder unauffällig");
}

TEST_F(NodeEvaluationTest, ASiteProblemNeedsHalfOfItsNodesOddAndAtMostOneOddNodeElsewhere) {
    struct Case {
        const char* what;
        int members;
        int odd;
        int oddElsewhere;
        bool active;
    };
    const std::vector<Case> cases{
        {"two of four odd", 4, 2, 0, true},
        {"two of four odd, one more elsewhere", 4, 2, 1, true},
        {"two of four odd, two more elsewhere", 4, 2, 2, false},
        {"one of three odd", 3, 1, 0, false},
        {"two of five odd", 5, 2, 0, false},
    };
    int n = 100;
    for (const auto& c : cases) {
        std::vector<NetDevice> members;
        std::vector<Site> sites{{"S" + std::to_string(n), "Turm " + std::to_string(n), {}}};
        for (int i = 0; i < c.members; ++i) {
            ++n;  // its own statement: the arguments below read n in no fixed order
            members.push_back(addDevice(n, "Node " + std::to_string(n), "10.1.0." + std::to_string(n), NetDeviceRole::node));
            sites[0].items.insert(item(members.back()));
            if (i < c.odd) inputErrors(members.back());
        }
        for (int i = 0; i < c.oddElsewhere; ++i) {
            ++n;
            const auto other = addDevice(n, "Node " + std::to_string(n), "10.1.0." + std::to_string(n), NetDeviceRole::node);
            sites.push_back(Site{.id = "S" + std::to_string(n), .name = "Insel", .items = {item(other)}});
            inputErrors(other);
        }
        SiteStore::shared().setSites(sites);
        health->evaluateNodes(fake.now());
        const NetProblem* site = health->problem("site/nodes/" + sites[0].id);
        EXPECT_EQ(site != nullptr, c.active) << c.what;
        if (site && c.active) {
            EXPECT_EQ(site->text, std::to_string(c.odd) + " von " + std::to_string(c.members) + " Nodes auffällig (" +
                                      members[0].name + ": Eingangsfehler; " + members[1].name +
                                      ": Eingangsfehler) – Switch-Ports, Patch bzw. Uplink von " + sites[0].name + " prüfen")
                << c.what;
            EXPECT_EQ(site->device, sites[0].name);
            // Every member's node problems are explained by the site.
            EXPECT_EQ(health->cause("node/odd/" + members[2].id, members[2].id), sites[0].name) << c.what;
        }
        // Own input errors alone make no node problem.
        EXPECT_EQ(health->problem("node/odd/" + members[0].id), nullptr) << c.what;
        // The next case starts from a clean configuration.
        for (const auto& p : std::vector<NetProblem>(health->problems()))
            if (p.deviceID) health->forget(*p.deviceID);
        for (const auto& s : sites) health->endQuietly("site/nodes/" + s.id, "Test", std::nullopt);
        auto config = monitor->config();
        config.devices.clear();
        monitor->setConfig(config);
    }
}

TEST_F(NodeEvaluationTest, TheSiteTextNamesTheFaultsOfTheSitesSwitches) {
    addNodes(2);
    const auto sw = addDevice(10, "Switch Turm", "10.0.2.1", NetDeviceRole::networkSwitch);
    for (const auto& node : nodes) inputErrors(node);
    SiteStore::shared().setSites({Site{.id = "S1", .name = "Turm", .items = {item(nodes[0]), item(nodes[1]), item(sw)}}});
    health->evaluateNodes(fake.now());
    ASSERT_NE(health->problem("site/nodes/S1"), nullptr);
    EXPECT_TRUE(health->problem("site/nodes/S1")->text.ends_with("Turm prüfen; Switches ohne eigene Fehler"));

    auto call = ProblemCall::forDevice("comp/" + sw.id + "/psu/PSU 2", of(sw), true, NetSeverity::high, 0, 0);
    call.text = [] { return "Netzteil PSU 2 ausgefallen"; };
    health->set(call);
    EXPECT_EQ(health->siteSwitchText(SiteStore::shared().sites()[0]), "Switch Turm: Netzteil PSU 2 ausgefallen");
    EXPECT_EQ(health->siteSwitchText(Site{.id = "S2", .name = "Leer", .items = {item(nodes[0])}}), "");
}

TEST_F(NodeEvaluationTest, WhereANodeHangsComesFromAWellFormedPortKeyOfAConfiguredSwitch) {
    addNodes(1);
    const auto sw = addDevice(10, "Switch A", "10.0.2.1", NetDeviceRole::networkSwitch);
    DeviceState state;
    state.snmp = SwitchStatus();
    state.snmp->ports.push_back(SwitchStatus::Port(5, "gi5", "", true, true, 1000, 0, 0, 0));
    state.snmp->ports.push_back(SwitchStatus::Port(6, "gi6", "", true, true, 0, 0, 0, 0));
    monitor->setStateForTests(sw.id, state);
    struct Case {
        std::string key;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases{
        {sw.id + "/5", "Switch A gi5, 1000 Mbit"},
        {sw.id + "/6", "Switch A gi6"},
        {sw.id + "/7", "Switch A"},
        {sw.id + "/5/1", std::nullopt},
        {sw.id + "/x5", std::nullopt},
        {"00000000-0000-4000-8000-000000000099/5", std::nullopt},
    };
    for (const auto& c : cases) {
        health->observations().portDevices = {{c.key, {nodes[0].name, nodes[0].id}}};
        const auto port = health->nodePort(nodes[0].id);
        EXPECT_EQ(port ? std::optional<std::string>(port->text) : std::nullopt, c.text) << c.key;
    }
}

TEST_F(NodeEvaluationTest, ARestartClosesTheNodeProblemAtOnceAndOnlySilencesAnUnmonitoredNode) {
    addNodes(1);
    const std::string key = oddAfterTimeout(nodes[0]);
    ASSERT_NE(health->problem(key), nullptr);
    health->nodeRebooted(nodes[0]);
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_EQ(health->resolved().front().clearedText, "nach Neustart wieder unauffällig");
    EXPECT_TRUE(health->nodeWatch().timeouts.empty());

    oddAfterTimeout(nodes[0]);
    const auto resolvedBefore = health->resolved().size();
    auto quiet = nodes[0];
    quiet.monitored = false;
    health->nodeRebooted(quiet);
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_EQ(health->resolved().size(), resolvedBefore);
}

TEST_F(NodeEvaluationTest, ARestartSeenInTheSwitchPollEndsTheNodeProblem) {
    addNodes(1);
    const std::string key = oddAfterTimeout(nodes[0]);
    ASSERT_NE(health->problem(key), nullptr);
    SwitchStatus before;
    before.uptime = 100000;
    health->observeSwitch(nodes[0], before, std::nullopt, {});
    wait(5);
    SwitchStatus after;
    after.uptime = 20;
    after.time = before.time + std::chrono::seconds(5);
    health->observeSwitch(nodes[0], after, before, {});
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_EQ(health->resolved().front().clearedText, "nach Neustart wieder unauffällig");
}

TEST_F(NodeEvaluationTest, AGapDuringAParentDropoutOrAStateChangeOfTheNodeWasNoDropoutOfTheNode) {
    const auto sw = addDevice(10, "Switch", "10.0.2.1", NetDeviceRole::networkSwitch);
    const auto node = addDevice(1, "Node", "10.0.1.1", NetDeviceRole::node, sw.id);
    const auto from = fake.now();
    wait(60);
    EXPECT_TRUE(health->reachableThroughout(node.id, from, fake.now()));

    // The parent's short outage inside the interval.
    health->noteShortOutage(sw.id, from + fromSeconds(5), from + fromSeconds(55));
    ASSERT_FALSE(health->dropRuns().empty());
    EXPECT_FALSE(health->reachableThroughout(node.id, from, fake.now()));
    EXPECT_TRUE(health->reachableThroughout(node.id, fake.now(), fake.now() + fromSeconds(10)));

    // The node's own state changed within the interval.
    setOnline(node, true, from + fromSeconds(10));
    EXPECT_FALSE(health->reachableThroughout(node.id, from, fake.now()));
    EXPECT_TRUE(health->reachableThroughout("00000000-0000-4000-8000-000000000099", from, fake.now()));
}

}  // namespace
}  // namespace qv::test
