// Grouped notices in virtual time: short outages, a 20-second outage, a failed switch with the
// devices behind it, a group of nine problems, the early notice of an outage that clears, quiet
// endings and the text helpers.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthNoticeTest : public HealthFixture {
protected:
    // Ping rounds of one second, each ending with the housekeeping tick.
    void pingRounds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            wait(1);
            health->tick();
        }
    }
};

TEST_F(NetHealthNoticeTest, AnOutageOfFourSecondsIsOnlyLogged) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    setOnline(pult, false);
    offline(pult, true);
    EXPECT_TRUE(log().empty());  // held back during the first 6 s
    pingRounds(4);
    setOnline(pult, true);
    offline(pult, false);
    pingRounds(20);
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].text, "Pult: kurz nicht erreichbar (4 s)");
    EXPECT_EQ(events()[0].level, NetEvent::Level::warning);
    EXPECT_FALSE(events()[0].cleared.has_value());
    // Longer than 2.5 ping intervals and explained by nothing else: a dropout of the device.
    EXPECT_EQ(health->dropouts().at(pult.id).size(), 1u);
}

TEST_F(NetHealthNoticeTest, ATwentySecondOutageGivesOneRaisedAndOneClearedNotice) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    setOnline(pult, false);
    offline(pult, true);
    pingRounds(6);
    EXPECT_EQ(log(), (std::vector<std::string>{"Pult: nicht erreichbar (10.0.0.1)"}));
    EXPECT_EQ(events()[0].level, NetEvent::Level::alarm);
    pingRounds(14);
    setOnline(pult, true);
    offline(pult, false);
    EXPECT_EQ(log().back(), "Behoben: Pult: nicht erreichbar (10.0.0.1) (nach 20 s)");
    EXPECT_TRUE(events().back().cleared.value_or(false));
    pingRounds(10);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].title, "Pult");
    EXPECT_EQ(notices[0].text, "nicht erreichbar (10.0.0.1)");
    EXPECT_EQ(notices[0].kind, AlarmEvent::Kind::raised);
    EXPECT_EQ(notices[0].severity, AlarmSeverity::alarm);
    EXPECT_EQ(notices[1].kind, AlarmEvent::Kind::cleared);
    EXPECT_EQ(notices[1].text, "nicht erreichbar (10.0.0.1) nach 20 s");
}

TEST_F(NetHealthNoticeTest, AnOutageThatClearsAfterEightSecondsSendsItsRaiseFirst) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    setOnline(pult, false);
    offline(pult, true);
    wait(8);
    setOnline(pult, true);
    offline(pult, false);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, AlarmEvent::Kind::raised);
    wait(2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].kind, AlarmEvent::Kind::cleared);
    EXPECT_EQ(notices[1].text, "nicht erreichbar (10.0.0.1) nach 8 s");
}

TEST_F(NetHealthNoticeTest, AFailedSwitchNamesTheDevicesBehindItAndExplainsTheirOutages) {
    const auto sw = addDevice(1, "Switch Bühne", "10.0.0.20", NetDeviceRole::networkSwitch);
    std::vector<NetDevice> nodes;
    for (int i = 1; i <= 6; ++i) nodes.push_back(addDevice(10 + i, "Node " + std::to_string(i), "10.0.1." + std::to_string(i), NetDeviceRole::node, sw.id));
    setOnline(sw, false);
    for (const auto& node : nodes) setOnline(node, false);
    offline(sw, true);
    for (const auto& node : nodes) offline(node, true);
    for (const auto& p : health->problems())
        if (p.deviceID != sw.id) EXPECT_EQ(p.suppressedBy, "Switch Bühne") << p.id;
    EXPECT_EQ(log().front(), "Node 1: nicht erreichbar (10.0.1.1) – Folge des Ausfalls von Switch Bühne");
    pingRounds(10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Switch Bühne");
    EXPECT_EQ(notices[0].text,
              "nicht erreichbar (10.0.0.20) – 6 Geräte dahinter ebenfalls weg: Node 1, Node 2, Node 3, Node 4, Node 5 …");
    EXPECT_EQ(notices[0].severity, AlarmSeverity::alarm);

    // The switch comes back, one node stays away: its outage is now its own and is announced.
    setOnline(sw, true);
    offline(sw, false);
    health->tick();
    const auto* node = health->problem("off/" + nodes[0].id);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->suppressedBy.has_value());
    EXPECT_EQ(log().back(), "Node 6: nicht erreichbar (10.0.1.6)");
}

TEST_F(NetHealthNoticeTest, NineProblemsMakeOneGroupedNoticeOfSixLines) {
    HealthConfig config;
    config.notifyFrom = NetSeverity::warning;
    health->setConfig(config);
    for (int i = 1; i <= 9; ++i) {
        ProblemCall c;
        c.key = "test/" + std::to_string(i);
        c.active = true;
        c.name = "Gerät " + std::to_string(i);
        c.severity = i == 5 ? NetSeverity::disaster : NetSeverity::warning;
        c.text = [] { return "gestört"; };
        health->set(c);
        wait(1);
    }
    wait(10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "9 Meldungen");
    EXPECT_EQ(notices[0].text,
              "Katastrophe: Gerät 5: gestört\nWarnung: Gerät 1: gestört\nWarnung: Gerät 2: gestört\n"
              "Warnung: Gerät 3: gestört\nWarnung: Gerät 4: gestört\nWarnung: Gerät 6: gestört\n… und 3 weitere");
    EXPECT_EQ(notices[0].severity, AlarmSeverity::alarm);
    // Notified once: queued again at the same severity it stays quiet.
    health->set([&] {
        ProblemCall c;
        c.key = "test/1";
        c.active = true;
        c.severity = NetSeverity::warning;
        return c;
    }());
    wait(20);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(NetHealthNoticeTest, NoticeTextsCountWhatIsLeftOut) {
    const auto problems = [](int n) {
        std::vector<NetProblem> list;
        for (int i = 0; i < n; ++i) {
            NetProblem p;
            p.id = "k/" + std::to_string(i);
            p.device = "D" + std::to_string(i);
            p.text = "t";
            p.severity = NetSeverity::warning;
            list.push_back(p);
        }
        return list;
    };
    const auto seven = NetHealth::noticeText(problems(7), {}, false);
    EXPECT_EQ(seven.device, "7 Meldungen");
    EXPECT_NE(seven.text.find("\n… und 1 weitere"), std::string::npos);
    EXPECT_FALSE(seven.alarm);
    EXPECT_EQ(NetHealth::noticeText(problems(6), {}, false).text.find("weitere"), std::string::npos);
    const auto one = NetHealth::noticeText(problems(1), {}, true);
    EXPECT_EQ(one.device, "D0");
    EXPECT_EQ(one.text, "t");

    struct Case {
        double seconds;
        const char* text;
    } durations[] = {{-5, "0 s"}, {119, "119 s"}, {120, "2 min"}, {3659, "1 h"}, {3660, "1 h 1 min"}, {7199, "1 h 59 min"}};
    for (const auto& d : durations) EXPECT_EQ(NetHealth::durationText(d.seconds), d.text) << d.seconds;

    const auto at = fromReferenceSeconds(0).value();
    EXPECT_EQ(NetHealth::dropoutText({{at, at + fromSeconds(1.2)}, {at, at + fromSeconds(3.6)}, {at, at + fromSeconds(0.4)}},
                                     "10.0.0.12"),
              "3 kurze Aussetzer in 60 s (1 s, 4 s, 1 s) – Kabel/Stecker prüfen (10.0.0.12)");
    EXPECT_EQ(NetHealth::speedText(2500), "2 Gbit/s");
    EXPECT_EQ(NetHealth::speedText(100), "100 Mbit/s");
    EXPECT_EQ(NetHealth::rebootText(NetDeviceRole::media, 3, "12:00"), "3× neu gestartet in 24 h – Platte, Netzteil und Temperatur prüfen");
}

TEST_F(NetHealthNoticeTest, SessionTemplatesGetTheirLanguageNeutralKeys) {
    struct Case {
        std::string cleared;
        std::string key;
        std::vector<std::string> argsWithoutTimes;
    } cases[] = {
        {"hatte die A verlassen – nach {dauer} in der B ({von}–{bis})", "ma.session.moved", {"A", "B"}},
        {"hatte die A verlassen – nach {dauer} wieder drin ({von}–{bis})", "ma.session.back", {"A"}},
    };
    for (const auto& c : cases) {
        NetProblem p;
        p.start = fake.now();
        p.clearedText = c.cleared;
        NetHealth::fillClearedTimes(p, fake.now() + std::chrono::seconds(90));
        EXPECT_EQ(p.clearedKey, c.key);
        ASSERT_TRUE(p.clearedArgs);
        EXPECT_EQ(p.clearedArgs->size(), c.argsWithoutTimes.size() + 3);
        EXPECT_EQ((*p.clearedArgs)[c.argsWithoutTimes.size()], "90 s");
        EXPECT_TRUE(p.durationInText.value_or(false));
        EXPECT_EQ(p.clearedText->find('{'), std::string::npos);
    }
}

TEST_F(NetHealthNoticeTest, QuietEndingsCloseWithTheReason) {
    health->condition("ptp/v2/0/grandmaster", true, std::nullopt, [] { return "mehrere Grandmaster"; }, "eindeutig");
    wait(10);
    ASSERT_EQ(notices.size(), 1u);
    health->endQuietly("ptp/v2/0/grandmaster", "PTP-Takt v2/0 nicht mehr zu sehen", std::nullopt);
    EXPECT_EQ(log().back(), "Netzwerk: mehrere Grandmaster – PTP-Takt v2/0 nicht mehr zu sehen");
    EXPECT_TRUE(health->problems().empty());
    EXPECT_EQ(health->resolved().size(), 1u);
    wait(10);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, "mehrere Grandmaster – PTP-Takt v2/0 nicht mehr zu sehen nach 10 s");
}

TEST_F(NetHealthNoticeTest, MonitorAlarmsAreSentAsExtraNotices) {
    monitor->alarm("Neues Gerät im Netz", "Scan");
    wait(10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Scan");
    EXPECT_EQ(notices[0].text, "Neues Gerät im Netz");
}

}  // namespace
}  // namespace qv::test
