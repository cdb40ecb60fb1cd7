// The ping round in virtual time with a scripted sweep: thresholds, the passive windows, the
// evidence of an outage, the switch median, shared addresses, simulators and the unit counts.
#include "NetCore/simulators/SimulatorCenter.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "app/network/NetworkTestSupport.h"

#include <atomic>
#include <mutex>

namespace qv {
namespace {

using namespace std::chrono_literals;

class PingRoundTest : public test::NetworkFixture {
protected:
    std::mutex lock;
    std::map<std::string, double> answers;  // what the next sweeps return
    std::vector<std::vector<std::string>> swept;
    std::vector<double> timeouts;

    void SetUp() override {
        NetworkFixture::SetUp();
        NetworkMonitor::setSweepForTests([this](const std::vector<std::string>& hosts, double timeout) {
            std::lock_guard guard(lock);
            swept.push_back(hosts);
            timeouts.push_back(timeout);
            std::map<std::string, double> replies;
            for (const auto& host : hosts)
                if (answers.count(host)) replies[host] = answers[host];
            return replies;
        });
        NetworkMonitor::setLocalUPSReaderForTests([] { return std::vector<LocalUPS::Entry>{}; });
    }
    void TearDown() override {
        NetworkMonitor::setSweepForTests(nullptr);
        NetworkMonitor::setLocalUPSReaderForTests(nullptr);
        HealthHandoff::shared() = HealthHandoff{};
        NetworkFixture::TearDown();
    }

    static NetDevice device(std::string name, std::string ip, NetDeviceRole role = NetDeviceRole::node) {
        NetDevice d;
        d.name = std::move(name);
        d.ip = std::move(ip);
        d.role = role;
        return d;
    }
    void answer(const std::string& ip, std::optional<double> seconds) {
        std::lock_guard guard(lock);
        if (seconds)
            answers[ip] = *seconds;
        else
            answers.erase(ip);
    }
    void round(NetworkMonitor& monitor) {
        bool done = false;
        monitor.pingAll([&done] { done = true; });
        ASSERT_TRUE(loop.runUntil([&done] { return done; }, 10s));
    }
    static const DeviceState& state(const NetworkMonitor& monitor, const NetDevice& d) { return monitor.states().at(d.id); }
};

TEST_F(PingRoundTest, SweepTimeoutFollowsTheInterval) {
    const std::pair<double, double> cases[] = {{1.0, 0.8}, {0.2, 0.3}, {5.0, 0.8}, {0.5, 0.4}};
    NetworkMonitor monitor(key, test::freePorts());
    for (const auto& [interval, timeout] : cases) {
        auto config = monitor.config();
        config.devices = {device("A", "10.0.0.1")};
        config.pingInterval = interval;
        monitor.setConfig(config);
        round(monitor);
        EXPECT_DOUBLE_EQ(timeouts.back(), timeout) << interval;
    }
}

TEST_F(PingRoundTest, OfflineThresholdAndEvidenceOfTheOutage) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto silent = device("still", "10.0.0.9");
    const auto flaky = device("wackelig", "10.0.0.8");
    config.devices = {silent, flaky};
    config.offlineAfter = 2;
    monitor.setConfig(config);

    answer("10.0.0.8", 0.002);
    round(monitor);
    EXPECT_FALSE(state(monitor, silent).online.has_value());
    EXPECT_EQ(state(monitor, silent).failures, 1);
    EXPECT_EQ(state(monitor, flaky).online, true);
    const auto replyTime = clock().now();

    fake.advance(1s);
    answer("10.0.0.8", std::nullopt);
    monitor.setTrafficForTests("10.0.0.8", {clock().now() - 40s, "sACN"});  // older than the reply
    round(monitor);
    const auto second = clock().now();
    EXPECT_EQ(state(monitor, silent).online, false);
    EXPECT_EQ(state(monitor, silent).offlineSince, second);  // nothing ever seen of it
    EXPECT_EQ(state(monitor, silent).since, second);
    EXPECT_EQ(state(monitor, flaky).online, true);  // one failure of two

    fake.advance(1s);
    round(monitor);
    EXPECT_EQ(state(monitor, flaky).online, false);
    EXPECT_EQ(state(monitor, flaky).offlineSince, replyTime);  // its last reply, the newest evidence
    EXPECT_EQ(state(monitor, flaky).lastSeen, replyTime);
    EXPECT_FALSE(state(monitor, flaky).latency.has_value());

    config = monitor.config();
    config.offlineAfter = 0;  // a single failed round is enough
    monitor.setConfig(config);
    answer("10.0.0.8", 0.001);
    fake.advance(1s);
    round(monitor);
    ASSERT_EQ(state(monitor, flaky).online, true);
    answer("10.0.0.8", std::nullopt);
    fake.advance(1s);
    round(monitor);
    EXPECT_EQ(state(monitor, flaky).online, false);
}

TEST_F(PingRoundTest, PassiveTrafficWindowDependsOnPingAnswers) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto pinger = device("antwortet", "10.0.0.2");
    const auto quiet = device("nie Ping", "10.0.0.3");
    const auto node = device("Node", "10.0.0.4");
    config.devices = {pinger, quiet, node};
    config.artPollInterval = 3;
    monitor.setConfig(config);

    answer("10.0.0.2", 0.001);
    answer("10.0.0.4", 0.001);
    round(monitor);
    answer("10.0.0.2", std::nullopt);
    answer("10.0.0.4", std::nullopt);
    fake.advance(20s);
    const auto now = clock().now();
    monitor.setTrafficForTests("10.0.0.2", {now - 10s, "sACN"});    // window 5 s: too old
    monitor.setTrafficForTests("10.0.0.3", {now - 25s, "sACN"});    // window 30 s
    monitor.setTrafficForTests("10.0.0.4", {now - 6s, "Art-Net"});  // window 2 × 3 + 1 = 7 s
    round(monitor);

    EXPECT_EQ(state(monitor, pinger).failures, 1);
    EXPECT_FALSE(state(monitor, pinger).via.has_value());
    const auto& kept = state(monitor, quiet);
    EXPECT_EQ(kept.online, true);
    EXPECT_EQ(kept.via, "sACN");
    EXPECT_EQ(kept.failures, 0);
    EXPECT_FALSE(kept.latency.has_value());
    EXPECT_EQ(state(monitor, node).via, "Art-Net");
    EXPECT_EQ(state(monitor, node).failures, 0);

    // Then it answers a ping: the passive source goes, the latency comes, `since` stays.
    const auto since = kept.since;
    answer("10.0.0.3", 0.004);
    fake.advance(1s);
    round(monitor);
    EXPECT_FALSE(state(monitor, quiet).via.has_value());
    EXPECT_EQ(state(monitor, quiet).latency, 0.004);
    EXPECT_EQ(state(monitor, quiet).since, since);
}

TEST_F(PingRoundTest, SwitchShowsUpperMedianOfItsLastTenReplies) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto sw = device("Switch", "10.0.0.10", NetDeviceRole::networkSwitch);
    config.devices = {sw};
    monitor.setConfig(config);
    for (int ms = 1; ms <= 12; ++ms) {
        answer("10.0.0.10", ms / 1000.0);
        round(monitor);
        fake.advance(1s);
    }
    EXPECT_DOUBLE_EQ(*state(monitor, sw).latency, 0.008);
}

TEST_F(PingRoundTest, SharedAddressIsPingedOnceAndSimulatorsDecideForTheirAddress) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto a = device("A", "10.0.0.20");
    const auto b = device("B", "10.0.0.20");
    const auto sim = device("Sim", "127.0.0.77");
    const auto simOff = device("Sim aus", "127.0.0.78");
    auto hidden = device("nicht überwacht", "10.0.0.30");
    hidden.monitored = false;
    config.devices = {a, b, sim, simOff, hidden};
    monitor.setConfig(config);
    monitor.setStateForTests(hidden.id, DeviceState{});
    answer("10.0.0.20", 0.003);
    answer("127.0.0.78", 0.0001);  // the kernel answers every loopback address
    SimulatorCenter::setPingAnswer("127.0.0.77", true);
    SimulatorCenter::setPingAnswer("127.0.0.78", false);
    round(monitor);
    SimulatorCenter::removePing("127.0.0.77");
    SimulatorCenter::removePing("127.0.0.78");

    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(std::count(swept[0].begin(), swept[0].end(), "10.0.0.20"), 1);
    EXPECT_EQ(std::count(swept[0].begin(), swept[0].end(), "10.0.0.30"), 0);
    EXPECT_EQ(state(monitor, a).latency, 0.003);
    EXPECT_EQ(state(monitor, b).latency, 0.003);
    const double simulated = *state(monitor, sim).latency;
    EXPECT_GE(simulated, 0.0004);
    EXPECT_LE(simulated, 0.0007);
    EXPECT_EQ(state(monitor, simOff).failures, 1);
    EXPECT_EQ(monitor.states().count(hidden.id), 0u);
}

TEST_F(PingRoundTest, PhysicalUnitsCountTheirAliases) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto primary = device("Pult", "10.0.0.40");
    const auto alias = device("Pult zweite Karte", "10.0.0.41");
    const auto orphan = device("Alias ohne Gerät", "10.0.0.42");
    config.devices = {primary, alias, orphan};
    monitor.setConfig(config);
    monitor.setPrimaryIPForTests({{"10.0.0.41", "10.0.0.40"}, {"10.0.0.42", "10.0.0.99"}});

    const auto physical = monitor.physicalDevices();
    ASSERT_EQ(physical.size(), 2u);
    EXPECT_EQ(physical[0].id, primary.id);
    EXPECT_EQ(physical[1].id, orphan.id);
    EXPECT_FALSE(monitor.isPhysicallyOnline(primary).has_value());

    answer("10.0.0.41", 0.001);
    round(monitor);
    EXPECT_EQ(monitor.isPhysicallyOnline(primary), true);  // through its alias
    EXPECT_EQ(monitor.physicalOnlineCount().online, 1);
    EXPECT_EQ(monitor.physicalOnlineCount().total, 2);
}

TEST_F(PingRoundTest, AttachedUPSUnitsAreCheckedByTheirId) {
    std::vector<ProblemCall> calls;
    HealthHandoff::shared().raise = [&calls](const ProblemCall& call) { calls.push_back(call); };
    UPSStatus onBattery;
    onBattery.source = UPSStatus::Source::battery;
    onBattery.runtimeMinutes = 12.7;
    NetworkMonitor::setLocalUPSReaderForTests([onBattery] {
        return std::vector<LocalUPS::Entry>{{"nut:eaton", "Eaton 5S", onBattery}};
    });
    NetworkMonitor monitor(key, test::freePorts());
    round(monitor);
    ASSERT_EQ(monitor.localUPS().size(), 1u);
    const auto battery = std::find_if(calls.begin(), calls.end(),
                                      [](const ProblemCall& c) { return c.key == "ups/nut:eaton/battery"; });
    ASSERT_NE(battery, calls.end());
    EXPECT_TRUE(battery->active);
    EXPECT_EQ(battery->name, "Eaton 5S (USB)");
    EXPECT_EQ(battery->severity, NetSeverity::disaster);
    EXPECT_EQ(battery->text(), "USV läuft auf Batterie – Restlaufzeit 12 min");
    EXPECT_EQ(battery->cleared, "wieder im Netzbetrieb");
}

}  // namespace
}  // namespace qv
