// The simulators as net-snmp's tools see them: snmpget, snmpwalk and snmpbulkwalk read the same
// tables as our client's walk. The clock stands still, so two reads see identical values.
#include "netcore/snmp/NetSnmpTools.h"

#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "NetCore/simulators/snmp/UniFiAPSimulator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class SimulatorsWithNetSnmp : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"snmpget", "snmpwalk", "snmpbulkwalk"})
            if (test::findTool(tool).empty()) GTEST_SKIP() << tool << " fehlt (Paket snmp)";
        auto model = SwitchSimulator::gigaCore();
        model.port = 0;
        model.ip = "127.0.0.130";
        switch_ = std::make_unique<SwitchSimulator>(model);
        auto unifi = SwitchSimulator::unifi();
        unifi.port = 0;
        unifi.ip = "127.0.0.131";
        unifiSwitch_ = std::make_unique<SwitchSimulator>(unifi);
        ap_ = std::make_unique<UniFiAPSimulator>(0);
        ups_ = std::make_unique<UPSSimulator>(0);
        HostSNMPSimulator::Profile profile;
        profile.sysDescr = "MA Lighting grandMA3 full-size, Linux (Simulator)";
        profile.sysName = "SIM full-size FOH";
        profile.mac = {0xE4, 0x4F, 0x29, 0x51, 0x4D, 0x73};
        profile.cores = 4;
        profile.cpuBase = 18;
        profile.cpuTemp = 55;
        profile.boardTemp = 42;
        profile.memoryMB = 8192;
        profile.memUsed = 0.44;
        profile.inMbit = 2.5;
        profile.outMbit = 3.5;
        host_ = std::make_unique<HostSNMPSimulator>("127.0.0.132", 0, profile);
        for (auto* sim : {switch_.get(), unifiSwitch_.get()}) sim->run();
        ap_->run();
        ups_->run();
        host_->run();
    }

    struct Agent {
        const char* name;
        std::uint16_t port;
        std::string sysName;
    };
    std::vector<Agent> agents() const {
        return {{"GigaCore", switch_->boundPort(), "SIM GigaCore FOH"},
                {"UniFi-Switch", unifiSwitch_->boundPort(), "SIM USW-Pro-24-PoE"},
                {"UniFi-AP", ap_->boundPort(), "SIM U6-Pro Bühne"},
                {"USV", ups_->boundPort(), "SIM USV"},
                {"Host", host_->boundPort(), "SIM full-size FOH"}};
    }

    static std::string address(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

    static test::CommandResult tool(const std::string& name, std::uint16_t port, const std::string& oid,
                                    const std::string& community = "public") {
        return test::runCommand({test::findTool(name), "-v2c", "-c", community, "-On", "-Ox", "-Ot", "-r", "0", "-t", "1",
                                 address(port), oid},
                                30);
    }

    FakeClock fake;
    ScopedClock use{fake};
    std::unique_ptr<SwitchSimulator> switch_, unifiSwitch_;
    std::unique_ptr<UniFiAPSimulator> ap_;
    std::unique_ptr<UPSSimulator> ups_;
    std::unique_ptr<HostSNMPSimulator> host_;
};

TEST_F(SimulatorsWithNetSnmp, SnmpgetReadsEverySimulator) {
    for (const auto& agent : agents()) {
        const auto result = tool("snmpget", agent.port, ".1.3.6.1.2.1.1.5.0");
        ASSERT_EQ(result.status, 0) << agent.name;
        const auto rows = test::parseNetSnmp(result.output);
        ASSERT_EQ(rows.size(), 1u) << agent.name;
        EXPECT_EQ(rows[0].second, test::netSnmpForm(SNMPValue::string(agent.sysName))) << agent.name;
    }
}

TEST_F(SimulatorsWithNetSnmp, SnmpwalkSeesElevenPortsWithLink) {
    const auto rows = test::parseNetSnmp(tool("snmpwalk", switch_->boundPort(), ".1.3.6.1.2.1.2.2.1.8").output);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.second == "INTEGER: 1"; }), 11);
}

TEST_F(SimulatorsWithNetSnmp, OurWalkEqualsSnmpwalkAndSnmpbulkwalk) {
    for (const auto& agent : agents()) {
        const SNMPClient client("127.0.0.1", "public", 1.0, 1, agent.port);
        for (const std::string root : {"1.3.6.1.2.1", "1.3.6.1.4.1", "1.0.8802"}) {
            const auto ours = test::netSnmpForm(client.walk(root, 40000));
            const auto walked = tool("snmpwalk", agent.port, "." + root);
            const auto bulked = tool("snmpbulkwalk", agent.port, "." + root);
            EXPECT_EQ(walked.status, 0) << agent.name << " " << root;
            EXPECT_EQ(ours, test::withoutExceptions(test::parseNetSnmp(walked.output))) << agent.name << " " << root;
            EXPECT_EQ(ours, test::withoutExceptions(test::parseNetSnmp(bulked.output))) << agent.name << " " << root;
        }
    }
}

TEST_F(SimulatorsWithNetSnmp, WrongCommunityIsNotAnswered) {
    for (const auto& agent : agents()) {
        const auto result = tool("snmpget", agent.port, ".1.3.6.1.2.1.1.5.0", "falsch");
        EXPECT_NE(result.status, 0) << agent.name;
        EXPECT_TRUE(test::parseNetSnmp(result.output).empty()) << agent.name;
    }
}

}  // namespace
}  // namespace qv
