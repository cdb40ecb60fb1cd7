// A console that was offline comes back: its cleared notice waits until it is back in its session,
// or turns into a warning after 120 s when it is reachable but not in the session.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

constexpr const char* returnsShowLabel = "MA-Net2-Session \u201EShow A\u201C (ID 5)";

class ConsoleReturns : public HealthFixture {
protected:
    NetDevice pult;
    Clock::WallTime pultHeard;

    void SetUp() override {
        HealthFixture::SetUp();
        monitor->setConfig([&] {
            auto c = monitor->config();
            c.notify = true;
            return c;
        }());
        pult = addDevice(1, "Pult 2", "10.0.0.5", NetDeviceRole::console);
        setOnline(pult, true);
    }

    MANetStation station(const std::string& ip, const std::string& name, Clock::WallTime seen) const {
        MANetStation s;
        s.ip = ip;
        s.lastSeen = seen;
        s.interface = "eth0";
        s.info.name = name;
        s.info.masterIP = "10.0.0.1";
        s.info.sessionNumber = 5;
        s.info.sessionName = "Show A";
        s.info.deviceType = 1;
        return s;
    }
    // One pass a second; the console is heard while `heard` says so.
    void seconds(int n, bool heard) {
        for (int i = 0; i < n; ++i) {
            wait(1);
            if (heard) pultHeard = fake.now();
            health->observeMA({station("10.0.0.1", "Pult 1", fake.now()), station("10.0.0.5", "Pult 2", pultHeard)},
                              monitor->config().devices);
        }
    }
    // The console drops off the network for 40 s and answers pings again.
    void outageOf40Seconds() {
        seconds(3, true);
        setOnline(pult, false);
        offline(pult, true);
        seconds(40, false);
        setOnline(pult, true);
        offline(pult, false);
    }
    bool logHas(const std::string& part) const {
        for (const auto& line : log())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ConsoleReturns, BackInItsSessionAfterFortySecondsTheOutageClosesNamingTheSession) {
    outageOf40Seconds();
    EXPECT_TRUE(logHas("\u2013 pr\u00FCfe Session (bis 120 s)"));
    EXPECT_EQ(health->returning().size(), 1u);
    const auto noticesBefore = notices.size();

    seconds(1, true);
    const std::string text = std::string("wieder erreichbar (10.0.0.5), in der ") + returnsShowLabel;
    EXPECT_TRUE(health->returning().empty());
    EXPECT_TRUE(logHas("Pult 2: " + text));
    const auto outage = std::find_if(health->resolved().begin(), health->resolved().end(),
                                     [&](const NetProblem& p) { return p.id == "off/" + pult.id; });
    ASSERT_NE(outage, health->resolved().end());
    EXPECT_EQ(outage->clearedText, std::optional<std::string>(text));
    // The member problem of the absence closed with it.
    EXPECT_FALSE(health->problem("ma/ma2/id/5/10.0.0.5"));
    wait(11);
    ASSERT_GT(notices.size(), noticesBefore);
    EXPECT_EQ(notices.back().kind, AlarmEvent::Kind::cleared);
    EXPECT_NE(notices.back().text.find(text), std::string::npos) << notices.back().text;
}

TEST_F(ConsoleReturns, StillMissingAfter120SecondsTurnsIntoAWarningAndNoClearedNotice) {
    outageOf40Seconds();
    const std::string key = "ma/ma2/id/5/10.0.0.5";
    seconds(119, false);
    EXPECT_EQ(health->returning().size(), 1u);
    seconds(1, false);
    EXPECT_TRUE(health->returning().empty());
    const NetProblem* p = health->problem(key);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, std::string("wieder erreichbar (10.0.0.5), aber nicht in der ") + returnsShowLabel);
    EXPECT_EQ(p->severity, NetSeverity::warning);
    EXPECT_TRUE(health->afterReturn().count(key));
    wait(11);
    for (const auto& n : notices)
        EXPECT_FALSE(n.kind == AlarmEvent::Kind::cleared && n.text.find("wieder erreichbar") != std::string::npos)
            << n.text;

    // Back in the session: the warning closes with the return text and leaves the set.
    seconds(6, true);
    EXPECT_FALSE(health->problem(key));
    EXPECT_FALSE(health->afterReturn().count(key));
}

TEST_F(ConsoleReturns, OfflineAgainWhilePendingDropsTheCheck) {
    outageOf40Seconds();
    ASSERT_EQ(health->returning().size(), 1u);
    setOnline(pult, false);
    seconds(1, false);
    EXPECT_TRUE(health->returning().empty());
    // The withheld cleared notice of the first outage goes out as it was.
    const auto before = notices.size();
    wait(11);
    ASSERT_GT(notices.size(), before);
    EXPECT_EQ(notices.back().kind, AlarmEvent::Kind::cleared);
    EXPECT_EQ(notices.back().text.find("wieder erreichbar (10.0.0.5), in der"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
