// The device connection test: its texts, the ping against loopback and a silent TEST-NET address,
// SNMP readings of the program's switch and UPS simulators on loopback, and the way through the
// server on a client (with and without the server's action).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "NetCore/net/Ping.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/devicetools/ServerTools.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "app/devicetools/OwnProcess.h"
#include "support/IsolatedNetwork.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

class ServerToolsTest : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};

    void SetUp() override {
        ServerTools::resetHooks();
        ServerTools::hooks().client = [] { return false; };
    }
    void TearDown() override { ServerTools::resetHooks(); }

    // Runs the asynchronous test; its reply (none when it did not come in time).
    std::optional<ServerTools::TestReply> run(const NetDevice& device) {
        std::optional<ServerTools::TestReply> reply;
        ServerTools::testNetDevice(device, [&](ServerTools::TestReply r) { reply = std::move(r); });
        loop.runUntil([&] { return reply.has_value(); }, std::chrono::seconds(20));
        return reply;
    }

    static NetDevice device(std::string ip, bool snmp = false) {
        NetDevice d;
        d.name = "Test";
        d.ip = std::move(ip);
        d.snmp = snmp;
        return d;
    }
};

TEST(ServerToolsTexts, PingUPSAndSwitchLines) {
    const std::pair<std::optional<double>, std::string> pings[] = {
        {std::nullopt, "Ping: keine Antwort"}, {0.00042, "Ping: 0.4 ms"}, {0.01236, "Ping: 12.4 ms"}, {0.0, "Ping: 0.0 ms"},
    };
    for (const auto& [seconds, line] : pings) EXPECT_EQ(ServerTools::pingLine(seconds), line);

    const std::pair<UPSStatus::Source, std::string> sources[] = {
        {UPSStatus::Source::online, "Netzbetrieb"},      {UPSStatus::Source::battery, "Batteriebetrieb"},
        {UPSStatus::Source::bypass, "Bypass"},           {UPSStatus::Source::boost, "Boost (Unterspannung)"},
        {UPSStatus::Source::reducer, "Buck (Überspannung)"}, {UPSStatus::Source::off, "Ausgang aus"},
        {UPSStatus::Source::unknown, "unbekannt"},
    };
    for (const auto& [source, text] : sources) EXPECT_EQ(ServerTools::upsSourceText(source), text);

    UPSStatus ups;
    ups.manufacturer = "APC";
    ups.model = "Smart-UPS 3000";
    ups.protocolName = "UPS-MIB";
    ups.source = UPSStatus::Source::battery;
    const std::pair<std::optional<double>, std::string> charges[] = {
        {87.9, "87 %"}, {std::nullopt, "–"}, {std::numeric_limits<double>::quiet_NaN(), "–"},
        {std::numeric_limits<double>::infinity(), "–"},
    };
    for (const auto& [charge, text] : charges) {
        ups.charge = charge;
        EXPECT_EQ(ServerTools::upsLine(ups), "USV: APC Smart-UPS 3000 (UPS-MIB) – Batteriebetrieb, " + text);
    }

    SwitchStatus reading;
    reading.name = "Core";
    reading.ports.resize(24);
    reading.temperatures.resize(2);
    reading.fans.resize(3);
    EXPECT_EQ(ServerTools::switchLine(reading), "SNMP: Core – 24 Ports, 2 Temperatursensoren, 3 Lüfter");
    reading.vendor = "Cisco";
    EXPECT_EQ(ServerTools::switchLine(reading), "SNMP: Core (Cisco) – 24 Ports, 2 Temperatursensoren, 3 Lüfter");
    EXPECT_EQ(ServerTools::snmpErrorLine("Zeitüberschreitung"), "SNMP: Zeitüberschreitung");

    const std::pair<int, int> ports[] = {{161, 161}, {65536, 65535}, {-1, 0}, {0, 0}, {65535, 65535}};
    for (const auto& [given, used] : ports) EXPECT_EQ(ServerTools::clampedPort(given), used) << given;
}

TEST(ServerToolsTexts, ReplyTravelsAsJSONWithTwoKeys) {
    const ServerTools::TestReply reply{true, "Ping: 1.0 ms\nSNMP: A – 1 Ports, 0 Temperatursensoren, 0 Lüfter"};
    const auto json = ServerTools::toJSON(reply);
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(ServerTools::testReplyFromJSON(json), reply);
    EXPECT_THROW(ServerTools::testReplyFromJSON(nlohmann::json{{"ok", true}}), nlohmann::json::exception);
    NetDevice d;
    d.name = "X";
    EXPECT_EQ(ServerTools::testRequest(d).at("device").at("name"), "X");
}

TEST_F(ServerToolsTest, WithoutSNMPOnlyThePingCounts) {
    const std::vector<std::pair<std::optional<double>, ServerTools::TestReply>> cases = {
        {std::nullopt, {false, "Ping: keine Antwort"}},
        {0.0015, {true, "Ping: 1.5 ms"}},
    };
    for (const auto& [echo, expected] : cases) {
        std::string asked;
        ServerTools::hooks().ping = [&, echo = echo](const std::string& host, double timeout) {
            asked = host + " " + std::to_string(timeout);
            return echo;
        };
        EXPECT_EQ(run(device("10.9.9.9")), expected);
        EXPECT_EQ(asked, "10.9.9.9 1.500000");  // the ping's bound
    }
}

// In a network namespace of its own, where the documentation network is routed into the loopback
// adapter, which holds none of its addresses: a request to 192.0.2.1 leaves and nobody answers.
TEST_F(ServerToolsTest, RealPingAnswersOnLoopbackAndNotFromTestNet) {
    if (!qvtest::inOwnProcess()) return qvtest::expectPassedInOwnProcess(std::chrono::seconds(60));
    if (const auto reason = qvtest::isolateNetwork({}); !reason.empty()) GTEST_SKIP() << reason;
    if (std::system("ip route add 192.0.2.0/24 dev lo") != 0)
        GTEST_SKIP() << "keine Route für 192.0.2.0/24 im eigenen Netz-Namensraum";
    if (const auto reason = Ping::unavailableReason()) GTEST_SKIP() << *reason;
    const auto loopback = run(device("127.0.0.1"));
    ASSERT_TRUE(loopback);
    EXPECT_TRUE(loopback->ok) << loopback->text;
    EXPECT_TRUE(loopback->text.starts_with("Ping: ")) << loopback->text;
    EXPECT_TRUE(loopback->text.ends_with(" ms")) << loopback->text;
    // Nobody answers for the documentation network: the test ends after its time-out.
    const auto silent = run(device("192.0.2.1"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(*silent, (ServerTools::TestReply{false, "Ping: keine Antwort"}));
}

TEST_F(ServerToolsTest, ReadsTheSwitchAndUPSSimulatorsOverSNMP) {
    ServerTools::hooks().ping = [](const std::string&, double) { return std::optional<double>(0.0004); };
    auto model = SwitchSimulator::gigaCore();
    model.port = 0;  // a port the system chooses, shared with nobody
    SwitchSimulator switchSim(model);
    switchSim.run();
    UPSSimulator upsSim(0);
    upsSim.run();

    NetDevice sw = device("127.0.0.1", true);
    sw.role = NetDeviceRole::networkSwitch;
    sw.snmpPort = switchSim.boundPort();
    sw.extraOIDs = "Temp CPU = 1.3.6.1.2.1.1.3.0 * inf\nnichts";
    const auto switchReply = run(sw);
    ASSERT_TRUE(switchReply);
    EXPECT_TRUE(switchReply->ok) << switchReply->text;
    EXPECT_TRUE(switchReply->text.starts_with("Ping: 0.4 ms\nSNMP: SIM GigaCore FOH")) << switchReply->text;
    EXPECT_NE(switchReply->text.find(" Temperatursensoren, "), std::string::npos) << switchReply->text;
    EXPECT_TRUE(switchReply->text.ends_with(" Lüfter")) << switchReply->text;

    NetDevice ups = device("127.0.0.1", true);
    ups.role = NetDeviceRole::ups;
    ups.snmpPort = upsSim.boundPort();
    const auto upsReply = run(ups);
    ASSERT_TRUE(upsReply);
    EXPECT_TRUE(upsReply->ok) << upsReply->text;
    EXPECT_TRUE(upsReply->text.starts_with("Ping: 0.4 ms\nUSV: ")) << upsReply->text;
    EXPECT_TRUE(upsReply->text.ends_with("Netzbetrieb, 100 %")) << upsReply->text;

    // A community the agent does not know: no answer, the SNMP line carries the reason.
    sw.community = "falsch";
    const auto refused = run(sw);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->text, "Ping: 0.4 ms\nSNMP: Zeitüberschreitung");
    // Without a ping answer a good reading is no success either.
    ServerTools::hooks().ping = [](const std::string&, double) { return std::optional<double>(); };
    const auto unanswered = run(ups);
    ASSERT_TRUE(unanswered);
    EXPECT_FALSE(unanswered->ok);
    EXPECT_TRUE(unanswered->text.starts_with("Ping: keine Antwort\nUSV: ")) << unanswered->text;
    switchSim.stop();
    upsSim.stop();
}

TEST_F(ServerToolsTest, OnAClientTheServerRunsTheTest) {
    std::vector<std::string> sent;
    ServerTools::hooks().client = [] { return true; };
    ServerTools::hooks().ping = [](const std::string&, double) -> std::optional<double> {
        throw std::logic_error("a client pings nothing itself");
    };
    bool offers = false;
    ServerTools::hooks().serverHas = [&](const std::string& name) { return offers && name == "netdevice.test"; };
    std::optional<std::string> answer;
    std::exception_ptr failure;
    ServerTools::hooks().action = [&](const std::string& name, const std::string& payload, ServerTools::Hooks::Reply reply) {
        sent.push_back(name + " " + nlohmann::json::parse(payload).at("device").at("ip").get<std::string>());
        mainQueue().post([=] { reply(answer, failure); });
    };
    const NetDevice d = device("10.0.0.4", true);

    EXPECT_EQ(run(d), (ServerTools::TestReply{false, "Server kann das noch nicht (Update nötig)"}));
    EXPECT_TRUE(sent.empty());

    offers = true;
    answer = R"({"ok":true,"text":"Ping: 2.0 ms"})";
    EXPECT_EQ(run(d), (ServerTools::TestReply{true, "Ping: 2.0 ms"}));
    EXPECT_EQ(sent, std::vector<std::string>{"netdevice.test 10.0.0.4"});

    answer = R"({"ok":true})";
    const auto undecodable = run(d);
    ASSERT_TRUE(undecodable);
    EXPECT_FALSE(undecodable->ok);
    EXPECT_TRUE(undecodable->text.starts_with("Server: ")) << undecodable->text;

    answer.reset();
    failure = std::make_exception_ptr(std::runtime_error("Server nicht erreichbar"));
    EXPECT_EQ(run(d), (ServerTools::TestReply{false, "Server: Server nicht erreichbar"}));
}

TEST_F(ServerToolsTest, TheServerAnswersTheNamedAction) {
    ServerTools::hooks().ping = [](const std::string&, double) { return std::optional<double>(); };
    ServerTools::registerAction();
    std::optional<std::string> bytes;
    std::exception_ptr failure;
    bool answered = false;
    const auto answer = [&](std::optional<std::string> b, std::exception_ptr e) {
        bytes = std::move(b);
        failure = e;
        answered = true;
    };
    RemoteActions::handle("netdevice.test", ServerTools::testRequest(device("10.0.0.9")).dump(), answer);
    ASSERT_TRUE(loop.runUntil([&] { return answered; }, std::chrono::seconds(10)));
    ASSERT_TRUE(bytes) << RemoteActions::refusal("netdevice.test", failure).reason;
    EXPECT_EQ(ServerTools::testReplyFromJSON(nlohmann::json::parse(*bytes)), (ServerTools::TestReply{false, "Ping: keine Antwort"}));

    // A request without a readable device is refused as a bad request.
    for (const char* payload : {"{}", "nicht json", R"({"device":{"id":5}})"}) {
        answered = false;
        try {
            RemoteActions::handle("netdevice.test", payload, answer);
        } catch (...) {
            failure = std::current_exception();
            answered = true;
        }
        loop.runUntil([&] { return answered; }, std::chrono::seconds(2));
        ASSERT_TRUE(answered) << payload;
        EXPECT_EQ(RemoteActions::refusal("netdevice.test", failure).status, 400) << payload;
    }
    RemoteActions::handlers().erase("netdevice.test");
}

}  // namespace
}  // namespace qv
