// The SNMP round against the built-in simulators and Debian's snmpd on loopback: every due device
// is read, switches get quick refreshes with rates, silent devices are paused (virtual time for the
// pause), UPS problems are keyed by the device id, and the polling mode follows the rules.
#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "app/network/NetworkTestSupport.h"
#include "netcore/snmp/NetSnmpTools.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using Mode = NetworkMonitor::SNMPMode;

NetDevice snmpDevice(std::string name, std::string ip, NetDeviceRole role, bool snmp, int port = 161,
                     std::string templateID = "") {
    NetDevice d;
    d.name = std::move(name);
    d.ip = std::move(ip);
    d.role = role;
    d.snmp = snmp;
    d.snmpPort = port;
    d.templateID = std::move(templateID);
    return d;
}

class SNMPRoundTest : public test::NetworkFixture {
protected:
    std::vector<ProblemCall> raised;
    int multicastSeen = 0;

    void SetUp() override {
        NetworkFixture::SetUp();
        auto& handoff = HealthHandoff::shared();
        handoff.raise = [this](const ProblemCall& call) { raised.push_back(call); };
        handoff.observeMulticast = [this](const NetDevice&, const SwitchStatus&, const DeviceState::RateMap&) {
            ++multicastSeen;
        };
    }
    void TearDown() override {
        HealthHandoff::shared() = HealthHandoff{};
        NetworkFixture::TearDown();
    }

    void round(NetworkMonitor& monitor) {
        bool done = false;
        monitor.pollSNMP([&done] { done = true; });
        ASSERT_TRUE(loop.runUntil([&done] { return done; }, 30s));
    }
    static const DeviceState* stateOf(const NetworkMonitor& monitor, const NetDevice& d) {
        const auto found = monitor.states().find(d.id);
        return found == monitor.states().end() ? nullptr : &found->second;
    }
};

TEST_F(SNMPRoundTest, PollingModeRules) {
    NetworkMonitor monitor(key, test::freePorts());
    struct Case {
        const char* what;
        NetDevice device;
        bool snmpAll, autoLighting;
        Mode mode;
    };
    auto plain = [](NetDeviceRole role, bool snmp, std::string templateID = "") {
        return snmpDevice("x", "10.0.0.1", role, snmp, 161, std::move(templateID));
    };
    const Case cases[] = {
        {"own switch", plain(NetDeviceRole::other, true), false, false, Mode::explicitly},
        {"UPS without its switch", plain(NetDeviceRole::ups, false), true, true, Mode::off},
        {"everything", plain(NetDeviceRole::other, false), true, false, Mode::automatic},
        {"lighting off", plain(NetDeviceRole::console, false, "ma2-console"), false, false, Mode::off},
        {"lighting template with SNMP", plain(NetDeviceRole::console, false, "ma2-console"), false, true,
         Mode::automatic},
        {"MA id without template", plain(NetDeviceRole::console, false, "ma-unbekannt"), false, true, Mode::automatic},
        {"plain device", plain(NetDeviceRole::other, false), false, true, Mode::off},
    };
    for (const auto& c : cases) {
        auto config = monitor.config();
        config.snmpAll = c.snmpAll;
        config.snmpAutoLighting = c.autoLighting;
        monitor.setConfig(config);
        EXPECT_EQ(monitor.snmpMode(c.device), c.mode) << c.what;
    }
}

TEST_F(SNMPRoundTest, RoundReadsEveryDueDevice) {
    test::Snmpd snmpd;
    if (!snmpd.problem().empty()) GTEST_SKIP() << snmpd.problem();
    auto model = SwitchSimulator::gigaCore();
    model.ip = "127.0.0.120";
    model.port = 0;
    SwitchSimulator sw(model);
    HostSNMPSimulator console("127.0.0.121", 0, {.sysDescr = "MA Lighting grandMA2 light (Simulator)",
                                                 .sysName = "Testpult", .cores = 2, .memoryMB = 2048});
    UPSSimulator ups(0);
    sw.run();
    console.run();
    ups.run();
    UPSSimulator::Faults battery;
    battery.onBattery = true;
    ups.setFaults(battery);

    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto switchDevice = snmpDevice("Switch", model.ip, NetDeviceRole::networkSwitch, true);
    const auto agent = snmpDevice("snmpd", "127.0.0.1", NetDeviceRole::other, true, snmpd.port());
    const auto pult = snmpDevice("Pult", "127.0.0.121", NetDeviceRole::console, false, 161, "ma2-console");
    const auto usv = snmpDevice("USV", "127.0.0.1", NetDeviceRole::ups, true, ups.boundPort());
    auto hidden = snmpDevice("nicht überwacht", "127.0.0.1", NetDeviceRole::other, true, snmpd.port());
    hidden.monitored = false;
    config.devices = {switchDevice, agent, pult, usv, hidden};
    monitor.setConfig(config);

    round(monitor);
    const auto* s = stateOf(monitor, switchDevice);
    ASSERT_TRUE(s && s->snmp);
    EXPECT_EQ(s->snmp->name, model.name);
    EXPECT_TRUE(s->portRates.empty());  // a first reading has nothing to compare with
    EXPECT_EQ(monitor.topologies().count(switchDevice.id), 1u);
    ASSERT_TRUE(stateOf(monitor, agent) && stateOf(monitor, agent)->snmp);
    EXPECT_EQ(stateOf(monitor, agent)->snmp->name, test::Snmpd::systemName);
    ASSERT_TRUE(stateOf(monitor, pult) && stateOf(monitor, pult)->snmp);
    EXPECT_EQ(stateOf(monitor, pult)->snmp->name, "Testpult");
    ASSERT_TRUE(stateOf(monitor, usv) && stateOf(monitor, usv)->ups);
    EXPECT_EQ(stateOf(monitor, hidden), nullptr);
    EXPECT_EQ(multicastSeen, 3);

    const auto onBattery = std::find_if(raised.begin(), raised.end(),
                                        [](const ProblemCall& c) { return c.key.ends_with("/battery"); });
    ASSERT_NE(onBattery, raised.end());
    EXPECT_EQ(onBattery->key, "ups/" + usv.id + "/battery");
    EXPECT_TRUE(onBattery->active);
    EXPECT_EQ(onBattery->text().rfind("USV läuft auf Batterie", 0), 0u);

    // Ten seconds later (the simulator's counters follow the program clock) the switch gets a
    // quick refresh with rates for the ports that carry traffic.
    fake.advance(10s);
    round(monitor);
    s = stateOf(monitor, switchDevice);
    ASSERT_TRUE(s && s->snmp);
    EXPECT_FALSE(s->portRates.empty());
    for (const auto& [index, rate] : s->portRates) {
        EXPECT_GE(rate.first, 0) << index;
        EXPECT_LT(rate.first, 10e9) << index;
    }
    sw.stop();
    console.stop();
    ups.stop();
}

TEST_F(SNMPRoundTest, SilentDeviceIsRetriedThenPaused) {
    test::Snmpd snmpd;
    if (!snmpd.problem().empty()) GTEST_SKIP() << snmpd.problem();
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    // Nothing listens there: each read fails at once with the system's refusal.
    const int closedPort = test::freeUDPPort();
    auto silent = snmpDevice("stumm", "127.0.0.1", NetDeviceRole::other, true, closedPort);
    auto automatic = snmpDevice("automatisch", "127.0.0.1", NetDeviceRole::other, false, closedPort);
    auto ups = snmpDevice("USV", "127.0.0.1", NetDeviceRole::ups, true, closedPort);
    config.devices = {silent, automatic, ups};
    config.snmpAll = true;
    monitor.setConfig(config);

    round(monitor);
    fake.advance(15s);
    round(monitor);
    const auto second = *stateOf(monitor, silent)->snmpError;
    EXPECT_EQ(second.find("nächster Versuch"), std::string::npos) << "retried, not paused after two failures";
    fake.advance(15s);
    round(monitor);
    EXPECT_TRUE(stateOf(monitor, silent)->snmpError->ends_with(" – nächster Versuch in 2 min"));
    EXPECT_TRUE(stateOf(monitor, automatic)->snmpError->ends_with(" – nächster Versuch in 10 min"));
    const std::string upsPaused = *stateOf(monitor, ups)->snmpError;
    EXPECT_TRUE(upsPaused.ends_with(" – nächster Versuch in 2 min"));

    // Now the agent would answer: during the pause nobody asks, afterwards the read succeeds.
    config = monitor.config();
    config.devices[0].snmpPort = snmpd.port();
    config.devices[1].snmpPort = snmpd.port();
    config.devices[2].snmpPort = snmpd.port();  // answers, though not as a UPS
    monitor.setConfig(config);
    fake.advance(60s);
    round(monitor);
    EXPECT_TRUE(stateOf(monitor, silent)->snmpError.has_value());
    EXPECT_FALSE(stateOf(monitor, silent)->snmp.has_value());
    fake.advance(61s);
    round(monitor);
    EXPECT_FALSE(stateOf(monitor, silent)->snmpError.has_value());
    EXPECT_TRUE(stateOf(monitor, silent)->snmp.has_value());
    // Tried once after its pause: snmpd has no UPS data, so a new pause starts at once.
    EXPECT_NE(*stateOf(monitor, ups)->snmpError, upsPaused);
    EXPECT_TRUE(stateOf(monitor, ups)->snmpError->ends_with(" – nächster Versuch in 2 min"));
    EXPECT_TRUE(stateOf(monitor, automatic)->snmpError.has_value());  // ten minutes
    fake.advance(480s);
    round(monitor);
    EXPECT_FALSE(stateOf(monitor, automatic)->snmpError.has_value());
}

}  // namespace
}  // namespace qv
