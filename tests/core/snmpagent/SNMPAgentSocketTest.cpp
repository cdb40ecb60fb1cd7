// The meter agent on a real UDP socket: its own answers, net-snmp's command-line tools as a
// manager, silence for a wrong community, and a taken port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AgentWire.h"
#include "core/snmpagent/SNMPAgent.h"
#include "support/LoopbackServer.h"

namespace {

using namespace agentwire;
using qv::SNMPAgent;
using qv::SNMPEntity;

const Arcs sysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// A UDP socket on 127.0.0.1 that asks the agent.
class Manager {
public:

    // The answer, or nothing after `waitMs`.
    std::optional<Bytes> ask(std::uint16_t port, const Bytes& packet, int waitMs = 2000) {
        sockaddr_in agent{};
        agent.sin_family = AF_INET;
        agent.sin_port = htons(port);
        agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, waitMs) != 1) return std::nullopt;
        Bytes buffer(4096);
        const auto n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n <= 0) return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

private:
    qvtest::LoopbackSocket socket_{SOCK_DGRAM};
    const int fd_ = socket_.fd();
};

class AgentSocket : public ::testing::Test {
protected:
    void SetUp() override {
        auto list = std::make_shared<std::vector<SNMPEntity>>();
        for (const char* name : {"Halle 3", "Bühne"}) {
            SNMPEntity e;
            e.name = name;
            e.description = std::string(name) + " – Modbus TCP 10.0.0.5";
            e.serial = "7012345";
            e.vendor = "Janitza";
            e.model = "UMG 96RM";
            e.connected = true;
            e.fresh = true;
            e.values[qv::SNMPMIB::Quantity::uL1] = 230.14f;
            list->push_back(e);
        }
        meters = list;
        config.port = 0;  // any free port
        agent = std::make_shared<SNMPAgent>(config, [] { return std::string("Quorvantis-Server dev (0)"); },
                                            [this] { return meters; });
        agent->start("127.0.0.1");
        ASSERT_TRUE(agent->boundPort());
        port = *agent->boundPort();
    }

    // Runs a net-snmp tool; its output, or nothing when it is not installed.
    std::optional<std::string> tool(const std::string& arguments, int* status = nullptr) {
        const std::string command = "/usr/bin/" + arguments + " 2>&1";
        const std::string program = command.substr(0, command.find(' '));
        if (::access(program.c_str(), X_OK) != 0) return std::nullopt;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return std::nullopt;
        std::string out;
        std::array<char, 4096> chunk{};
        while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
        const int rc = ::pclose(pipe);
        if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return out;
    }
    std::string target() const { return "-t 1 -r 0 127.0.0.1:" + std::to_string(port); }

    qv::SNMPConfig config;
    SNMPAgent::EntityList meters;
    std::shared_ptr<SNMPAgent> agent;
    std::uint16_t port = 0;
};

TEST_F(AgentSocket, AnswersOverUDPAndIgnoresAWrongCommunity) {
    Manager manager;
    const auto answer = manager.ask(port, request(1, "public", get, {sysDescr}));
    ASSERT_TRUE(answer);
    const auto parsed = parse(*answer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->binds.at(0).text(), "Quorvantis-Server dev (0)");

    EXPECT_FALSE(manager.ask(port, request(1, "falsch", get, {sysDescr}), 300));
    // A changed community applies to the next request.
    auto changed = config;
    changed.community = "falsch";
    agent->update(changed);
    EXPECT_TRUE(manager.ask(port, request(1, "falsch", get, {sysDescr})));
    changed.enabled = false;
    agent->update(changed);
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_FALSE(manager.ask(port, request(1, "falsch", get, {sysDescr}), 300));
}

TEST_F(AgentSocket, ATakenPortIsReportedAsSuch) {
    auto second = config;
    second.port = port;
    auto other = std::make_shared<SNMPAgent>(second, nullptr, nullptr);
    try {
        other->start("127.0.0.1");
        FAIL() << "the port is taken";
    } catch (const qv::SNMPError& error) {
        EXPECT_TRUE(error.addressInUse());
        EXPECT_EQ(std::string(error.what()), "SNMP-Port " + std::to_string(port) + ": Port bereits belegt");
    }
}

TEST_F(AgentSocket, StopClosesTheSocket) {
    agent->stop();
    for (int i = 0; i < 200 && agent->boundPort(); ++i) ::usleep(10'000);
    EXPECT_FALSE(agent->boundPort());
    // The port is free again.
    auto again = std::make_shared<SNMPAgent>(qv::SNMPConfig{true, "public", port, "", ""}, nullptr, nullptr);
    EXPECT_NO_THROW(again->start("127.0.0.1"));
}

TEST_F(AgentSocket, NetSNMPToolsReadTheTable) {
    int status = -1;
    const auto get = tool("snmpget -v2c -c public -On " + target() + " 1.3.6.1.2.1.1.1.0 1.3.6.1.2.1.99.1.1.1.4.101", &status);
    if (!get) GTEST_SKIP() << "net-snmp tools (Debian package snmp) are not installed";
    EXPECT_EQ(status, 0) << *get;
    EXPECT_NE(get->find("Quorvantis-Server dev (0)"), std::string::npos) << *get;
    EXPECT_NE(get->find(".1.3.6.1.2.1.99.1.1.1.4.101 = INTEGER: 2301"), std::string::npos) << *get;

    const auto v1 = tool("snmpget -v1 -c public -On " + target() + " 1.3.6.1.2.1.1.7.0");
    EXPECT_NE(v1->find("INTEGER: 72"), std::string::npos) << *v1;

    // A full walk (GETNEXT) and a bulk walk (GETBULK) see all 7 + 2 x 265 entries in order.
    for (const std::string walker : {"snmpwalk", "snmpbulkwalk"}) {
        const auto walk = tool(walker + " -v2c -c public -On -Cc " + target() + " 1.3.6.1", &status);
        ASSERT_TRUE(walk);
        EXPECT_EQ(status, 0) << walker << *walk;
        std::size_t entries = 0;
        std::istringstream lines(*walk);
        bool endOfView = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(".1.3.6.1.", 0) != 0) continue;
            if (line.find("No more variables") != std::string::npos) endOfView = true;  // endOfMibView
            else ++entries;
        }
        EXPECT_EQ(entries, 7u + 2 * 265) << walker;
        EXPECT_TRUE(endOfView) << walker;
        EXPECT_NE(walk->find(".1.3.6.1.2.1.47.1.1.1.1.7.117 = STRING: \"Halle 3 Verbindung\""), std::string::npos)
            << walker;
        EXPECT_NE(walk->find(".1.3.6.1.2.1.47.1.1.1.1.3.100 = OID: .0.0"), std::string::npos) << walker;
    }

    // The wrong community gets no answer: the tool times out.
    const auto wrong = tool("snmpget -v2c -c falsch " + target() + " 1.3.6.1.2.1.1.1.0", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(wrong->find("Timeout"), std::string::npos) << *wrong;
}

}  // namespace
