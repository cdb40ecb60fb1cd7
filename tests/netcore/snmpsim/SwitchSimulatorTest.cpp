// The simulated switches: their models, their fifteen faults and counters that move with the
// program clock. Time is a FakeClock, so counters are checked without waiting.
#include "netcore/snmpsim/SimulatorTestSupport.h"

#include "NetCore/net/NetError.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "platform/Clock.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

using test::numberAt;
using test::textAt;
using test::valueAt;
using std::chrono::seconds;

const std::string ifOperStatus = "1.3.6.1.2.1.2.2.1.8.";
const std::string ifInDiscards = "1.3.6.1.2.1.2.2.1.13.";
const std::string ifInErrors = "1.3.6.1.2.1.2.2.1.14.";
const std::string ifOutDiscards = "1.3.6.1.2.1.2.2.1.19.";
const std::string ifOutErrors = "1.3.6.1.2.1.2.2.1.20.";
const std::string ifHCInOctets = "1.3.6.1.2.1.31.1.1.1.6.";
const std::string ifHCInMulticast = "1.3.6.1.2.1.31.1.1.1.8.";
const std::string ifHighSpeed = "1.3.6.1.2.1.31.1.1.1.15.";
const std::string stpState = "1.3.6.1.2.1.17.2.15.1.3.";
const std::string lldpSysName = "1.0.8802.1.1.2.1.4.1.1.9.0.";

// A model on a port of the system's choosing, so tests never collide with a running program.
SwitchSimulator::Model onFreePort(SwitchSimulator::Model model, const std::string& ip = "127.0.0.120") {
    model.port = 0;
    model.ip = ip;
    return model;
}

class SwitchSimulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock use{fake};
    SwitchSimulator sim{onFreePort(SwitchSimulator::gigaCore())};

    void setFault(bool SwitchSimulator::Faults::*fault, bool on = true) {
        auto faults = sim.faults();
        faults.*fault = on;
        sim.setFaults(faults);
    }
};

TEST(SwitchSimulatorModels, BuiltInModels) {
    const auto& g = SwitchSimulator::gigaCore();
    EXPECT_EQ(g.ip, "127.0.0.20");
    EXPECT_EQ(g.name, "SIM GigaCore FOH");
    EXPECT_EQ(g.templateID, "luminex-gigacore");
    EXPECT_EQ(g.port, 1162);
    EXPECT_EQ(std::vector<int>({g.linkDownPort, g.flappingPort, g.crcPort, g.speedDropPort, g.uplinkPort, g.stpPort}),
              std::vector<int>({4, 8, 6, 1, 0, 14}));
    EXPECT_EQ(g.ports.size(), 16u);
    EXPECT_EQ(std::count_if(g.ports.begin(), g.ports.end(), [](const auto& p) { return p.speedMbit > 0; }), 11);
    EXPECT_EQ(SwitchSimulator::ip, g.ip);
    EXPECT_EQ(SwitchSimulator::name, g.name);

    const auto& u = SwitchSimulator::unifi();
    EXPECT_EQ(u.ip, "127.0.0.21");
    EXPECT_EQ(u.name, "SIM USW-Pro-24-PoE");
    EXPECT_EQ(u.templateID, "unifi-switch");
    EXPECT_EQ(u.port, 1163);
    EXPECT_EQ(std::vector<int>({u.linkDownPort, u.flappingPort, u.crcPort, u.speedDropPort, u.uplinkPort, u.stpPort}),
              std::vector<int>({2, 3, 6, 4, 0, 24}));
    EXPECT_EQ(u.ports.size(), 26u);  // 24 + 2 SFP+

    // Every fault port has a link to lose, a speed to drop or errors to count.
    for (const auto* model : {&g, &u})
        for (const int port : {model->linkDownPort, model->flappingPort, model->crcPort, model->speedDropPort,
                               model->uplinkPort, model->stpPort})
            EXPECT_GT(model->ports.at(static_cast<std::size_t>(port)).speedMbit, 0) << model->name << " " << port;
}

TEST_F(SwitchSimulatorTest, ServesItsModelOverTheClient) {
    sim.run();
    const auto client = test::loopbackClient(sim.boundPort());
    const auto system = client.get({"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.31.1.1.1.18.1"});
    EXPECT_EQ(system.at("1.3.6.1.2.1.1.5.0").text(), "SIM GigaCore FOH");
    EXPECT_EQ(system.at("1.3.6.1.2.1.31.1.1.1.18.1").text(), "Uplink USW Video");

    const auto status = client.walk("1.3.6.1.2.1.2.2.1.8", 100);
    ASSERT_EQ(status.size(), 16u);
    EXPECT_EQ(std::count_if(status.begin(), status.end(), [](const auto& row) { return row.second.intValue() == 1; }), 11);

    const auto inOctets = client.get({ifHCInOctets + "1"}).at(ifHCInOctets + "1");
    EXPECT_EQ(inOctets.kind(), SNMPValue::Kind::counter);
    EXPECT_GT(*inOctets.unsignedValue(), 0xFFFFFFFFull);  // real 64-bit counters
}

TEST_F(SwitchSimulatorTest, RunRegistersTheAddressAndStopRemovesIt) {
    EXPECT_FALSE(sim.answersPing());
    sim.run();
    sim.run();  // already running: nothing happens
    ASSERT_EQ(SNMPClient::redirectedPort("127.0.0.120"), sim.boundPort());
    EXPECT_TRUE(sim.answersPing());
    const SNMPClient viaAddress("127.0.0.120", "public", 2.0, 1, 161);
    EXPECT_EQ(viaAddress.get({"1.3.6.1.2.1.1.5.0"}).at("1.3.6.1.2.1.1.5.0").text(), "SIM GigaCore FOH");

    sim.stop();
    EXPECT_FALSE(SNMPClient::redirectedPort("127.0.0.120").has_value());
    EXPECT_FALSE(sim.answersPing());
    EXPECT_FALSE(sim.isRunning());

    auto elsewhere = onFreePort(SwitchSimulator::gigaCore(), "10.0.0.20");
    SwitchSimulator notLoopback(elsewhere);
    notLoopback.run();
    EXPECT_FALSE(SNMPClient::redirectedPort("10.0.0.20").has_value());  // only 127.… addresses
}

TEST_F(SwitchSimulatorTest, TakenPortFailsWithItsNumber) {
    const qvtest::LoopbackSocket blocker(SOCK_DGRAM);
    ASSERT_TRUE(blocker.bound());
    auto model = onFreePort(SwitchSimulator::gigaCore());
    model.port = blocker.port();
    SwitchSimulator blocked(model);
    try {
        blocked.run();
        ADD_FAILURE() << "started on a taken port";
    } catch (const SimulatorError& error) {
        EXPECT_EQ(std::string(error.what()), "Port " + std::to_string(model.port) + " ist bereits belegt");
    }
    EXPECT_FALSE(blocked.isRunning());
    EXPECT_FALSE(SNMPClient::redirectedPort("127.0.0.120").has_value());
}

TEST_F(SwitchSimulatorTest, WrongCommunityAndOfflineGetNoAnswer) {
    sim.run();
    const auto port = sim.boundPort();
    EXPECT_TRUE(test::answers(port));
    EXPECT_TRUE(test::staysSilent(port, "falsch"));

    setFault(&SwitchSimulator::Faults::wrongCommunity);
    EXPECT_TRUE(test::staysSilent(port));
    EXPECT_TRUE(test::answers(port, std::string(SwitchSimulator::changedCommunity)));
    EXPECT_TRUE(sim.answersPing());

    sim.setFaults({});
    setFault(&SwitchSimulator::Faults::offline);
    EXPECT_TRUE(test::staysSilent(port));
    EXPECT_FALSE(sim.answersPing());
    sim.setFaults({});
    EXPECT_TRUE(test::answers(port));
}

TEST_F(SwitchSimulatorTest, FaultsChangeTheAnswers) {
    struct Case {
        const char* name;
        bool SwitchSimulator::Faults::*fault;
        std::string oid;
        double normal;
        double faulty;
    };
    const Case cases[] = {
        {"portDown", &SwitchSimulator::Faults::portDown, ifOperStatus + "5", 1, 2},
        {"portDown speed", &SwitchSimulator::Faults::portDown, ifHighSpeed + "5", 1000, 0},
        {"speedDrop", &SwitchSimulator::Faults::speedDrop, ifHighSpeed + "2", 1000, 100},
        {"stpBlocked", &SwitchSimulator::Faults::stpBlocked, stpState + "15", 5, 2},
        {"fanFail box state", &SwitchSimulator::Faults::fanFail, "1.3.6.1.4.1.4413.1.1.43.1.6.1.3.2", 2, 3},
        {"fanFail entity state", &SwitchSimulator::Faults::fanFail, "1.3.6.1.2.1.131.1.1.1.3.22", 3, 2},
        {"psuFail box state", &SwitchSimulator::Faults::psuFail, "1.3.6.1.4.1.4413.1.1.43.1.7.1.3.2", 2, 3},
        {"psuFail entity state", &SwitchSimulator::Faults::psuFail, "1.3.6.1.2.1.131.1.1.1.3.12", 3, 2},
    };
    for (const auto& c : cases) {
        sim.setFaults({});
        EXPECT_EQ(numberAt(sim.snapshot(), c.oid), c.normal) << c.name;
        setFault(c.fault);
        EXPECT_EQ(numberAt(sim.snapshot(), c.oid), c.faulty) << c.name;
    }
    sim.setFaults({});
    EXPECT_EQ(numberAt(sim.snapshot(), "1.3.6.1.2.1.131.1.1.1.3.21"), 3);  // fan 1 never fails
}

TEST_F(SwitchSimulatorTest, EnvironmentFaults) {
    const auto normal = sim.snapshot();
    EXPECT_EQ(textAt(normal, "1.3.6.1.2.1.47.1.1.1.1.7.22"), "Lüfter 2");
    EXPECT_GT(numberAt(normal, "1.3.6.1.2.1.99.1.1.1.4.22"), 4000);  // rpm
    const double cpuTemp = numberAt(normal, "1.3.6.1.2.1.99.1.1.1.4.32");
    EXPECT_EQ(textAt(normal, "1.3.6.1.2.1.47.1.1.1.1.7.32"), "CPU");

    setFault(&SwitchSimulator::Faults::overTemp);
    setFault(&SwitchSimulator::Faults::fanFail);
    const auto hot = sim.snapshot();
    EXPECT_NEAR(numberAt(hot, "1.3.6.1.2.1.99.1.1.1.4.32") - cpuTemp, 30, 1);
    EXPECT_EQ(numberAt(hot, "1.3.6.1.4.1.4413.1.1.43.1.8.1.4.2"), numberAt(hot, "1.3.6.1.2.1.99.1.1.1.4.32"));
    EXPECT_EQ(numberAt(hot, "1.3.6.1.2.1.99.1.1.1.4.22"), 0);
    EXPECT_EQ(numberAt(hot, "1.3.6.1.4.1.4413.1.1.43.1.6.1.4.2"), 0);

    sim.setFaults({});
    const double budget = numberAt(sim.snapshot(), "1.3.6.1.2.1.105.1.3.1.1.2.1");
    EXPECT_EQ(budget, 240);
    setFault(&SwitchSimulator::Faults::poeBudget);
    const auto tight = sim.snapshot();
    const double used = numberAt(tight, "1.3.6.1.2.1.105.1.3.1.1.4.1");
    EXPECT_GT(used, 0);
    EXPECT_GE(used / numberAt(tight, "1.3.6.1.2.1.105.1.3.1.1.2.1"), 0.9);
}

TEST_F(SwitchSimulatorTest, DiscardColumns) {
    // Without faults all three columns are there for every port, with or without link.
    auto mib = sim.snapshot();
    for (int port = 1; port <= 16; ++port)
        for (const auto& column : {ifInDiscards, ifOutDiscards, ifOutErrors})
            EXPECT_TRUE(valueAt(mib, column + std::to_string(port)).has_value()) << column << port;
    EXPECT_EQ(numberAt(mib, ifInDiscards + "10"), 0);  // port 10 has no link

    setFault(&SwitchSimulator::Faults::noOutDiscards);
    mib = sim.snapshot();
    EXPECT_EQ(test::countBelow(mib, "1.3.6.1.2.1.2.2.1.19"), 0u);
    EXPECT_EQ(test::countBelow(mib, "1.3.6.1.2.1.2.2.1.13"), 16u);
    EXPECT_EQ(test::countBelow(mib, "1.3.6.1.2.1.2.2.1.20"), 16u);

    sim.setFaults({});
    setFault(&SwitchSimulator::Faults::noDiscards);
    mib = sim.snapshot();
    for (const auto* column : {"1.3.6.1.2.1.2.2.1.13", "1.3.6.1.2.1.2.2.1.19", "1.3.6.1.2.1.2.2.1.20"})
        EXPECT_EQ(test::countBelow(mib, column), 0u) << column;

    // Over the network an absent column reads as noSuch, not as a failure.
    sim.run();
    const auto values = test::loopbackClient(sim.boundPort()).get({ifInDiscards + "1", ifOutErrors + "1"});
    EXPECT_TRUE(values.at(ifInDiscards + "1").isNoSuch());
    EXPECT_TRUE(values.at(ifOutErrors + "1").isNoSuch());
}

TEST_F(SwitchSimulatorTest, CountersGrowWithTheClock) {
    const auto before = sim.snapshot();
    fake.advance(seconds(100));
    const auto after = sim.snapshot();

    const double inOctets = numberAt(after, ifHCInOctets + "1") - numberAt(before, ifHCInOctets + "1");
    EXPECT_NEAR(inOctets * 8 / 100 / 1e6, 180, 180 * 0.16);  // the uplink's 180 Mbit/s ± its swing
    EXPECT_NEAR(numberAt(after, ifInDiscards + "1") - numberAt(before, ifInDiscards + "1"), 5, 1);  // 0.05/s
    EXPECT_EQ(numberAt(after, ifOutDiscards + "1"), std::floor(numberAt(after, ifInDiscards + "1") / 2));
    EXPECT_EQ(numberAt(after, ifHCInOctets + "10"), numberAt(before, ifHCInOctets + "10"));  // no link
    EXPECT_EQ(numberAt(after, ifInErrors + "7"), numberAt(before, ifInErrors + "7"));
    // The 32-bit column is the low half of the 64-bit one.
    EXPECT_EQ(static_cast<std::uint64_t>(numberAt(after, "1.3.6.1.2.1.2.2.1.10.1")),
              static_cast<std::uint64_t>(numberAt(after, ifHCInOctets + "1")) & 0xFFFFFFFFull);
    EXPECT_NEAR(numberAt(after, "1.3.6.1.2.1.1.3.0") - numberAt(before, "1.3.6.1.2.1.1.3.0"), 10000, 1);  // ticks
}

TEST_F(SwitchSimulatorTest, TrafficFaultsDriveTheirCounters) {
    setFault(&SwitchSimulator::Faults::crcErrors);
    setFault(&SwitchSimulator::Faults::uplinkOverload);
    setFault(&SwitchSimulator::Faults::multicastFlood);
    const auto before = sim.snapshot();
    fake.advance(seconds(10));
    const auto after = sim.snapshot();
    const auto growth = [&](const std::string& oid) { return numberAt(after, oid) - numberAt(before, oid); };

    EXPECT_NEAR(growth(ifInErrors + "7"), 150, 1);                   // 15 per second on port 7
    EXPECT_NEAR(numberAt(after, ifOutErrors + "7"), std::floor(numberAt(after, ifInErrors + "7") / 3), 0);
    EXPECT_NEAR(growth(ifInDiscards + "1"), 20, 1);                  // 2 per second on the uplink
    EXPECT_NEAR(growth(ifHCInOctets + "1") * 8 / 10 / 1e6, 980, 1);  // 98 % of 1 Gbit/s
    EXPECT_GE(growth(ifHCInMulticast + "3"), 450000);                // the flood reaches every port with link
    EXPECT_EQ(growth(ifHCInMulticast + "10"), 0);
}

TEST_F(SwitchSimulatorTest, ALostLinkFreezesCountersAndTheNeighbourGoes) {
    auto mib = sim.snapshot();
    EXPECT_EQ(textAt(mib, lldpSysName + "5.1"), "SIM Node");
    const double octets = numberAt(mib, ifHCInOctets + "5");

    setFault(&SwitchSimulator::Faults::portDown);
    fake.advance(seconds(60));
    mib = sim.snapshot();
    EXPECT_FALSE(valueAt(mib, lldpSysName + "5.1").has_value());
    EXPECT_EQ(numberAt(mib, ifHCInOctets + "5"), octets);
    const double lastChange = numberAt(mib, "1.3.6.1.2.1.2.2.1.9.5");

    sim.setFaults({});
    fake.advance(seconds(10));
    mib = sim.snapshot();
    EXPECT_GT(numberAt(mib, ifHCInOctets + "5"), octets);  // going on, never back
    EXPECT_LT(numberAt(mib, ifHCInOctets + "5") - octets, 0.4 * 125000 * 11);
    EXPECT_GT(numberAt(mib, "1.3.6.1.2.1.2.2.1.9.5"), lastChange);
}

TEST_F(SwitchSimulatorTest, FlappingPortChangesItsLinkEveryFiveSeconds) {
    setFault(&SwitchSimulator::Faults::flapping);
    std::vector<double> states;
    for (int step = 0; step < 4; ++step) {
        states.push_back(numberAt(sim.snapshot(), ifOperStatus + "9"));
        fake.advance(seconds(5));
    }
    EXPECT_EQ(states, (std::vector<double>{1, 2, 1, 2}));
}

TEST_F(SwitchSimulatorTest, VLANsTrunksAndTheForwardingTable) {
    const auto mib = sim.snapshot();
    EXPECT_EQ(textAt(mib, "1.3.6.1.2.1.17.7.1.4.3.1.1.10"), "MA-Net");
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.17.7.1.4.5.1.1.2"), 10);  // port 2's PVID
    // VLAN 20 (Art-Net): ports 5, 6 and 9 untagged, the trunks 1 and 15 tagged.
    const auto egressValue = valueAt(mib, "1.3.6.1.2.1.17.7.1.4.3.1.2.20");
    const auto untaggedValue = valueAt(mib, "1.3.6.1.2.1.17.7.1.4.3.1.4.20");
    ASSERT_TRUE(egressValue && untaggedValue);
    const auto egress = egressValue->bytes();
    const auto untagged = untaggedValue->bytes();
    ASSERT_EQ(egress.size(), 2u);
    EXPECT_EQ(egress[0], 0x8C);  // ports 1, 5, 6
    EXPECT_EQ(egress[1], 0x82);  // ports 9, 15
    EXPECT_EQ(untagged[0], 0x0C);
    EXPECT_EQ(untagged[1], 0x80);
    // The node's MAC is learned on port 5, in both forwarding tables.
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.17.4.3.1.2.2.81.77.0.0.80"), 5);
    EXPECT_EQ(numberAt(mib, "1.3.6.1.2.1.17.7.1.2.2.1.2.20.2.81.77.0.0.80"), 5);
    EXPECT_EQ(numberAt(mib, "1.0.8802.1.1.2.1.4.2.1.3.0.5.1.1.4.127.0.0.50"), 2);  // management address
}

TEST(SwitchSimulatorFixedPort, GigaCoreIsReachedAtItsAddressOnPort161) {
    SwitchSimulator sim(SwitchSimulator::gigaCore());
    try {
        sim.run();
    } catch (const SimulatorError& error) {
        GTEST_SKIP() << "der Port des Simulators ist hier belegt: " << error.what();
    }
    const SNMPClient client(std::string(SwitchSimulator::ip), "public", 1.0, 1, 161);
    EXPECT_EQ(client.get({"1.3.6.1.2.1.1.5.0"}).at("1.3.6.1.2.1.1.5.0").text(), "SIM GigaCore FOH");
    EXPECT_EQ(sim.boundPort(), 1162);
}

}  // namespace
}  // namespace qv
