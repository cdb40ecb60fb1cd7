// Main and backup consoles: the main console must lead its grandMA2 session, the backup must be
// heard, be in the main console's session and in step with it.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class ConsoleRoles : public HealthFixture {
protected:
    NetDevice device(int n, const std::string& name, const std::string& ip, MARole role) {
        auto d = addDevice(n, name, ip, NetDeviceRole::console);
        auto config = monitor->config();
        config.devices.back().maRole = role;
        monitor->setConfig(config);
        d.maRole = role;
        return d;
    }
    MANetStation station(const std::string& ip, const std::string& name, const std::string& master,
                         MANet::Version version = MANet::Version::ma2, double secondsAgo = 0) const {
        MANetStation s;
        s.ip = ip;
        s.version = version;
        s.lastSeen = fake.now() - fromSeconds(secondsAgo);
        s.interface = "eth0";
        s.info.name = name;
        s.info.deviceType = 1;
        if (version == MANet::Version::ma3) {
            s.info.sessionID = "9a3f00000000beef";
            s.info.sessionName = "Show";
        } else {
            s.info.masterIP = master;
            s.info.sessionName = "Show";
        }
        return s;
    }
    // `n` passes, one a second, with the stations made afresh for each.
    void passes(int n, const std::function<std::vector<MANetStation>()>& stations) {
        for (int i = 0; i < n; ++i) {
            health->observeMA(stations(), monitor->config().devices);
            if (i + 1 < n) wait(1);
        }
    }
};

TEST_F(ConsoleRoles, TheMainConsoleThatNoLongerLeadsIsReportedAfterFiveSeconds) {
    struct Case {
        const char* what;
        bool configuredLeader;
        std::string leaderName;  // as announced
        std::string expected;    // the leader in the text; empty: its address
    };
    const std::vector<Case> cases{{"configured", true, "Ansage", "Pult B"},
                                  {"announced", false, "Ansage", "Ansage"},
                                  {"address only", false, "", ""}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;  // each case on a network of its own
        const std::string net = "10.0." + std::to_string(n) + ".";
        const auto main = device(2 * n, "Pult A", net + "1", MARole::master);
        if (c.configuredLeader) device(2 * n + 1, "Pult B", net + "2", MARole::none);
        const std::string key = "ma/role/" + main.id + "/master";
        const auto stations = [&] {
            return std::vector<MANetStation>{station(net + "1", "A", net + "2"), station(net + "2", c.leaderName, net + "2")};
        };
        passes(5, stations);
        EXPECT_FALSE(health->problem(key));
        passes(2, stations);
        const NetProblem* p = health->problem(key);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text, "ist nicht mehr Master \u2013 " + (c.expected.empty() ? net + "2" : c.expected) + " f\u00FChrt die Session \u201EShow\u201C");
        EXPECT_EQ(p->severity, NetSeverity::high);
    }
}

TEST_F(ConsoleRoles, OwnMastershipAndGrandMA3SessionsRaiseNothing) {
    const auto main = device(1, "Pult A", "10.0.0.1", MARole::master);
    passes(8, [&] { return std::vector<MANetStation>{station("10.0.0.1", "A", "10.0.0.1")}; });
    passes(8, [&] {
        return std::vector<MANetStation>{station("10.0.0.1", "A", "", MANet::Version::ma3),
                                         station("10.0.0.2", "B", "", MANet::Version::ma3)};
    });
    EXPECT_TRUE(health->problems().empty());
    EXPECT_TRUE(health->maRoleKeys().empty());
}

TEST_F(ConsoleRoles, BackupFindings) {
    device(1, "Pult A", "10.0.0.1", MARole::master);
    const auto backup = device(2, "Pult B", "10.0.0.2", MARole::backup);
    const std::string prefix = "ma/role/" + backup.id + "/";

    // Not heard at all: missing after 15 s.
    passes(15, [&] { return std::vector<MANetStation>{station("10.0.0.1", "A", "10.0.0.1")}; });
    EXPECT_FALSE(health->problem(prefix + "missing"));
    passes(2, [&] { return std::vector<MANetStation>{station("10.0.0.1", "A", "10.0.0.1")}; });
    ASSERT_TRUE(health->problem(prefix + "missing"));
    EXPECT_EQ(health->problem(prefix + "missing")->text, "Backup sendet kein MA-Net");

    // Heard, but in a session of its own: the session finding; the missing one closes 10 s later.
    auto ownSession = [&] {
        auto b = station("10.0.0.2", "B", "10.0.0.2");
        b.info.sessionName = "Probe";
        return std::vector<MANetStation>{station("10.0.0.1", "A", "10.0.0.1"), b};
    };
    passes(17, ownSession);
    health->tick();
    EXPECT_FALSE(health->problem(prefix + "missing"));
    ASSERT_TRUE(health->problem(prefix + "session"));
    EXPECT_EQ(health->problem(prefix + "session")->text, "Backup ist nicht in der Session von Pult A");

    // Last heard 20 s ago: silent after 5 s, no step check.
    passes(7, [&] {
        return std::vector<MANetStation>{station("10.0.0.1", "A", "10.0.0.1"),
                                         station("10.0.0.2", "B", "10.0.0.1", MANet::Version::ma2, 20)};
    });
    ASSERT_TRUE(health->problem(prefix + "silent"));
    EXPECT_EQ(health->problem(prefix + "silent")->text, "Backup sendet seit \u00FCber 15 s kein MA-Net");
    EXPECT_FALSE(health->problem(prefix + "sync"));
}

}  // namespace
}  // namespace qv::test
