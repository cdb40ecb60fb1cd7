// Which heard Art-Net nodes the found-nodes box lists, how its ticks count, and the device each
// added node becomes.
#include "Quorvantis/network/FoundNodes.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qv::foundnodes_test {
namespace {

ArtNodeState node(std::string ip, std::string shortName = "Node", std::string longName = "") {
    ArtNodeState n;
    n.ip = std::move(ip);
    n.shortName = std::move(shortName);
    n.longName = std::move(longName);
    return n;
}

std::vector<std::string> ips(const std::vector<ArtNodeState>& nodes) {
    std::vector<std::string> result;
    for (const auto& n : nodes) result.push_back(n.ip);
    return result;
}

TEST(FoundNodesTest, CandidatesTicksAndTexts) {
    const std::vector<ArtNodeState> heard = {node("10.0.0.9"), node("10.0.0.10"), node("10.0.0.11")};
    const auto all = FoundNodes::candidates(heard, [](const std::string&) { return false; });
    EXPECT_EQ(ips(all), (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "10.0.0.11"}));
    EXPECT_TRUE(FoundNodes::candidates(heard, [](const std::string&) { return true; }).empty());
    EXPECT_TRUE(FoundNodes::candidates({}, [](const std::string&) { return false; }).empty());

    struct Case {
        const char* name;
        std::set<std::string> picked;
        std::vector<std::string> ticked;
        bool all;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, false},
        {"two", {"10.0.0.11", "10.0.0.9"}, {"10.0.0.9", "10.0.0.11"}, false},
        {"all three", {"10.0.0.9", "10.0.0.10", "10.0.0.11"}, {"10.0.0.9", "10.0.0.10", "10.0.0.11"}, true},
        {"stale ticks ignored", {"10.0.0.9", "10.0.0.10", "10.0.0.11", "10.0.0.99"}, {"10.0.0.9", "10.0.0.10", "10.0.0.11"}, true},
        {"only a stale tick", {"10.0.0.99"}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ips(FoundNodes::ticked(all, c.picked)), c.ticked) << c.name;
        EXPECT_EQ(FoundNodes::allTicked(all, c.picked), c.all) << c.name;
    }
    EXPECT_FALSE(FoundNodes::allTicked({}, {}));
    EXPECT_EQ(FoundNodes::allPicked(all, true), (std::set<std::string>{"10.0.0.9", "10.0.0.10", "10.0.0.11"}));
    EXPECT_TRUE(FoundNodes::allPicked(all, false).empty());
    EXPECT_EQ(FoundNodes::title(3), "Gefundene Art-Net-Nodes (3, noch nicht in der Überwachung)");
    EXPECT_EQ(FoundNodes::addTitle(0), "0 ausgewählte überwachen");
    EXPECT_EQ(FoundNodes::addTitle(2), "2 ausgewählte überwachen");
}

TEST(FoundNodesTest, AddedNodeBecomesAMonitoredNodeWithTheDefaults) {
    struct Case {
        std::string shortName;
        std::string name;
    };
    for (const auto& c : std::vector<Case>{{"Bühne L", "Bühne L"}, {"", "10.0.0.9"}}) {
        const auto a = FoundNodes::device(node("10.0.0.9", c.shortName, "lang"));
        const auto b = FoundNodes::device(node("10.0.0.9", c.shortName, "lang"));
        EXPECT_NE(a.id, b.id);
        EXPECT_FALSE(a.id.empty());
        NetDevice expected;
        expected.id = a.id;
        expected.name = c.name;
        expected.ip = "10.0.0.9";
        expected.role = NetDeviceRole::node;
        EXPECT_EQ(a, expected);
        EXPECT_FALSE(a.snmp);
        EXPECT_EQ(a.community, "public");
        EXPECT_EQ(a.snmpPort, 161);
        EXPECT_TRUE(a.alarmOnOffline);
        EXPECT_TRUE(a.monitored);
        EXPECT_TRUE(a.nameFromDevice);
        EXPECT_FALSE(a.parentID);
        EXPECT_FALSE(a.vlan);
        EXPECT_EQ(a.portSelection, PortSelection{});
        EXPECT_EQ(a.maRole, MARole::none);
    }
}

class FoundNodesMonitorTest : public test::NetworkFixture {};

// Configured addresses (monitored or not) are never candidates; adding appends the ticked nodes in
// order, skips ticks of nodes monitored meanwhile, and the added ones drop out.
TEST_F(FoundNodesMonitorTest, AddingUpsertsTheTickedCandidates) {
    NetworkMonitor monitor(key, test::freePorts());
    NetDevice off;
    off.ip = "10.0.0.2";
    off.monitored = false;
    auto config = monitor.config();
    config.devices = {off};
    monitor.setConfig(config);
    monitor.setSightingsForTests({}, {node("10.0.0.1", "A"), node("10.0.0.2", "B"), node("10.0.0.3", ""), node("10.0.0.4", "D")});
    EXPECT_EQ(ips(FoundNodes::candidates(monitor)), (std::vector<std::string>{"10.0.0.1", "10.0.0.3", "10.0.0.4"}));

    // 10.0.0.4 becomes monitored by other means while ticked; 10.0.0.2 is ticked but not a candidate.
    NetDevice other;
    other.ip = "10.0.0.4";
    monitor.upsert(other);
    const auto added = FoundNodes::add(monitor, {"10.0.0.3", "10.0.0.1", "10.0.0.4", "10.0.0.2"});
    ASSERT_EQ(added.size(), 2u);
    const auto& devices = monitor.config().devices;
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[2], added[0]);
    EXPECT_EQ(devices[2].name, "A");
    EXPECT_EQ(devices[3].name, "10.0.0.3");
    EXPECT_TRUE(FoundNodes::candidates(monitor).empty());
    // Saved as the network configuration.
    EXPECT_TRUE(UserDefaults::standard().get(key).has_value());
}

}  // namespace
}  // namespace qv::foundnodes_test
