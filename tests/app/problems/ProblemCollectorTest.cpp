// The unified problem list: meter alarms and communication losses with their acknowledgement
// state, the health engine's problems with their area, page and item key by key, the order, and
// acknowledgement routed to the owning engine.
#include "Quorvantis/problems/ProblemCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

const std::string meterID = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";

class FakeHealth : public HealthProblemSource {
public:
    std::vector<HealthProblem> list;
    std::vector<std::pair<std::string, std::string>> acks;
    std::vector<HealthProblem> problems() const override { return list; }
    void acknowledge(const std::string& key, const std::string& note) override { acks.emplace_back(key, note); }
};

Clock::WallTime at(int seconds) { return Clock::WallTime{} + std::chrono::seconds(1'000'000'000 + seconds); }

AlarmRule rule(AlarmSeverity severity, bool enabled = true) {
    AlarmRule r;
    r.severity = severity;
    r.enabled = enabled;
    return r;
}

AlarmEvent event(AlarmEvent::Kind kind, std::optional<std::string> ruleID, bool acknowledged) {
    AlarmEvent e;
    e.kind = kind;
    e.ruleID = std::move(ruleID);
    e.acknowledged = acknowledged;
    return e;
}

class ProblemCollectorTest : public ::testing::Test {
protected:
    ProblemCollectorTest() {
        for (const auto& key : {std::string(DeviceStore::defaultsKey), "alarms." + meterID, "alarmlog." + meterID})
            UserDefaults::standard().remove(key);
        storage.emplace();
        Device d;
        d.id = meterID;
        d.name = "Bühne links";
        d.kind = ConnectionKind::demo;
        d.autoConnect = false;
        store().add(d);
    }
    AlarmEngine& alarms() { return store().monitor(meterID)->alarms(); }
    std::vector<UnifiedProblem> list(const HealthProblemSource* health = nullptr) {
        return ProblemCollector::all(store().allMonitors(), nullptr, health ? health : &noHealth);
    }

    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::optional<DeviceStore> storage;  // made after the stored meters are cleared
    DeviceStore& store() { return *storage; }
    FakeHealth noHealth;
};

TEST(ModernPageTest, EqualityAndHashFollowCaseAndID) {
    const auto x = ModernPage::meter("X");
    EXPECT_EQ(x, ModernPage::meter("X"));
    EXPECT_NE(x, ModernPage::meter("Y"));
    EXPECT_NE(x, ModernPage::dashboard("X"));
    EXPECT_NE(x, ModernPage::site("X"));
    EXPECT_NE(ModernPage(ModernPage::Case::lighting), ModernPage(ModernPage::Case::network));
    std::unordered_set<ModernPage> set{ModernPage::Case::home, ModernPage::Case::problems, x, ModernPage::meter("X")};
    EXPECT_EQ(set.size(), 3u);
}

TEST_F(ProblemCollectorTest, NothingOpenGivesAnEmptyList) { EXPECT_TRUE(list().empty()); }

TEST_F(ProblemCollectorTest, ActiveEnabledRulesAndTheCommunicationLossBecomeEntries) {
    AlarmRemoteState state;
    auto dated = rule(AlarmSeverity::alarm), warning = rule(AlarmSeverity::warning), off = rule(AlarmSeverity::alarm, false);
    state.config.rules = {off, warning, dated};
    state.states[off.id] = {true, std::nullopt, at(0)};
    state.states[warning.id] = {true, std::nullopt, at(5)};
    state.states[dated.id] = {true, std::nullopt, at(10)};
    state.events = {event(AlarmEvent::Kind::raised, dated.id, false), event(AlarmEvent::Kind::raised, warning.id, true),
                    event(AlarmEvent::Kind::commLost, std::nullopt, false)};
    state.events.back().date = at(3);
    state.commLost = true;
    alarms().applyRemote(state);

    const auto problems = list();
    ASSERT_EQ(problems.size(), 3u);  // the disabled rule never counts
    // Same severity and state: the newer rule before the older communication loss; the
    // acknowledged warning last.
    EXPECT_EQ(problems[0].id, "pw/" + meterID + "/" + dated.id);
    EXPECT_EQ(problems[0].severity, NetSeverity::high);
    EXPECT_EQ(problems[0].source, "Bühne links");
    EXPECT_EQ(problems[0].itemKey, "meter:" + meterID);
    EXPECT_EQ(problems[0].page, ModernPage::meter(meterID));
    EXPECT_EQ(problems[1].id, "pw/" + meterID + "/comm");
    EXPECT_EQ(problems[1].text, "keine Verbindung zum Messgerät");
    EXPECT_EQ(problems[1].since, at(3));  // a mirror knows the moment of the loss from its log
    EXPECT_FALSE(problems[1].acknowledged);
    EXPECT_EQ(problems[2].severity, NetSeverity::warning);
    EXPECT_TRUE(problems[2].acknowledged);
    EXPECT_EQ(std::get<UnifiedProblem::PowerAck>(*problems[2].ack).ruleID, warning.id);
}

// Communication counts as lost since the meter's last good sample; a meter that never answered has
// lost it since the first failed poll, from which the delay counted.
TEST_F(ProblemCollectorTest, ACommunicationLossIsDatedFromTheLastAnswer) {
    struct Case {
        const char* text;
        std::optional<int> goodSample;
        std::vector<int> failures;
        Clock::WallTime since;
    };
    const Case cases[] = {
        {"answered at 100, silent from 101", 100, {101, 105, 111}, at(100)},
        {"never answered", std::nullopt, {200, 205, 210}, at(200)},
    };
    for (const auto& c : cases) {
        alarms().reset();
        if (c.goodSample) alarms().evaluate({{19000, 230.0}}, at(*c.goodSample));
        for (int failure : c.failures) alarms().communicationFailed(at(failure));
        ASSERT_TRUE(alarms().commLost()) << c.text;
        const auto problems = list();
        const auto comm = std::find_if(problems.begin(), problems.end(),
                                       [](const UnifiedProblem& p) { return p.id == "pw/" + meterID + "/comm"; });
        ASSERT_NE(comm, problems.end()) << c.text;
        EXPECT_EQ(comm->since, c.since) << c.text;
    }
}

// A meter that is no longer online keeps its load problem open with the figure of its last reading;
// the entry says so. Other problems of the meter, board loads and the load of an online meter stay
// as the health engine words them.
TEST_F(ProblemCollectorTest, TheLoadOfAMeterThatIsNotOnlineIsMarkedAsItsLastReading) {
    const std::string loadText = "Anschluss CEE 63 A zu 104 % ausgelastet (höchste Phase)";
    const std::string stale = loadText + " – letzter Messwert, Messgerät offline";
    struct Case {
        const char* text;
        std::string key;
        MeterStatus status;
        std::string shown;
    };
    const Case cases[] = {
        {"online", "load/meter:" + meterID, MeterStatus::online(), loadText},
        {"lost", "load/meter:" + meterID, MeterStatus::error("Zeitüberschreitung"), stale},
        {"reconnecting", "load/meter:" + meterID, MeterStatus::connecting(), stale},
        {"lower-case id", "load/meter:6f1c2a3b-4d5e-4f60-8172-8394a5b6c7d8", MeterStatus::error("weg"), stale},
        {"unknown meter", "load/meter:00000000-0000-4000-8000-000000000000", MeterStatus::error("weg"), loadText},
        {"board", "load/rack:00:11:22:33:44:55", MeterStatus::error("weg"), loadText},
        {"voltage", "messung/" + meterID + "/spannung", MeterStatus::error("weg"), loadText},
    };
    for (const auto& c : cases) {
        MeterRemoteState remote;
        remote.deviceID = meterID;
        remote.status = c.status;
        store().monitor(meterID)->applyRemote(remote);
        ASSERT_EQ(store().monitor(meterID)->status(), c.status) << c.text;
        FakeHealth health;
        HealthProblem problem;
        problem.id = c.key;
        problem.severity = NetSeverity::high;
        problem.device = "Bühne links";
        problem.text = loadText;
        health.list = {problem};
        const auto problems = list(&health);
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].text, c.shown) << c.text;
        EXPECT_EQ(problems[0].severity, NetSeverity::high) << c.text;
    }
}

TEST_F(ProblemCollectorTest, AnActiveRuleWithoutOpenRaiseCountsAsAcknowledgedUntilANewRaise) {
    AlarmRemoteState state;
    auto r = rule(AlarmSeverity::alarm);
    state.config.rules = {r};
    state.states[r.id] = {true, std::nullopt, at(0)};
    alarms().applyRemote(state);
    ASSERT_EQ(list().size(), 1u);
    EXPECT_TRUE(list()[0].acknowledged);  // no event of the rule at all
    state.events = {event(AlarmEvent::Kind::raised, r.id, false), event(AlarmEvent::Kind::raised, r.id, true)};
    alarms().applyRemote(state);
    EXPECT_FALSE(list()[0].acknowledged);
}

TEST_F(ProblemCollectorTest, HealthKeysGiveAreaPageAndItemKey) {
    struct Case {
        std::string key;
        std::optional<std::string> deviceID;
        UnifiedProblem::Area area;
        ModernPage page;
        std::optional<std::string> itemKey;
    };
    const std::string lower = "6f1c2a3b-4d5e-4f60-8172-8394a5b6c7d8";
    const std::vector<Case> cases = {
        {"messung/" + meterID + "/p", {}, UnifiedProblem::Area::power, ModernPage::meter(meterID), "meter:" + meterID},
        {"messung/" + lower, {}, UnifiedProblem::Area::power, ModernPage::meter(meterID), "meter:" + lower},
        {"messung/keine-id", {}, UnifiedProblem::Area::power, ModernPage::Case::power, "meter:keine-id"},
        {"strom/", {}, UnifiedProblem::Area::power, ModernPage::Case::power, "rack:"},
        {"strom//AA:BB/x", {}, UnifiedProblem::Area::power, ModernPage::Case::power, "rack:AA:BB"},
        {"load/rack:AA:BB", {}, UnifiedProblem::Area::power, ModernPage::Case::power, "rack:AA:BB"},
        {"load/meter:" + meterID, {}, UnifiedProblem::Area::power, ModernPage::meter(meterID), "meter:" + meterID},
        {"sacnprio/206", {}, UnifiedProblem::Area::lighting, ModernPage::Case::lighting, {}},
        {"ma/clock", {}, UnifiedProblem::Area::lighting, ModernPage::Case::lighting, {}},
        {"dmx/lost/10.0.0.10+10.0.0.9", {}, UnifiedProblem::Area::lighting, ModernPage::Case::lighting, {}},
        {"dmx/lost/10.0.0.9", "DEV", UnifiedProblem::Area::lighting, ModernPage::Case::lighting, "net:DEV"},
        {"dmx/src/10.0.0.9", {}, UnifiedProblem::Area::network, ModernPage::Case::network, {}},
        {"ntp/spread", {}, UnifiedProblem::Area::services, ModernPage::Case::network, {}},
        {"ping/x", "DEV", UnifiedProblem::Area::network, ModernPage::Case::network, "net:DEV"},
        {"ntp/x", "DEV", UnifiedProblem::Area::services, ModernPage::Case::network, "net:DEV"},
        {"sys/server/disk", {}, UnifiedProblem::Area::network, ModernPage::Case::network, "host:server"},
        {"sys/sensor/t1/hot", {}, UnifiedProblem::Area::network, ModernPage::Case::network, "sensor:t1"},
        {"sys/sensor/", {}, UnifiedProblem::Area::network, ModernPage::Case::network, {}},
        {"rdm/0001:00000001/x", {}, UnifiedProblem::Area::lighting, ModernPage::Case::lighting, "node:10.0.0.9"},
        {"rdm/0001:00000002/x", {}, UnifiedProblem::Area::lighting, ModernPage::Case::lighting, {}},
    };
    const ProblemCollector::RDMNodeLookup rdm = [](const std::string& uid) -> std::optional<std::string> {
        if (uid == "0001:00000001") return std::string("10.0.0.9");
        return std::nullopt;
    };
    for (const auto& c : cases) {
        HealthProblem h;
        h.id = c.key;
        h.deviceID = c.deviceID;
        const auto p = ProblemCollector::ofHealth(h, nullptr, rdm);
        EXPECT_EQ(p.area, c.area) << c.key;
        EXPECT_EQ(p.page, c.page) << c.key;
        EXPECT_EQ(p.itemKey, c.itemKey) << c.key;
        EXPECT_EQ(std::get<UnifiedProblem::NetAck>(*p.ack).key, c.key);
    }
}

TEST_F(ProblemCollectorTest, AnRDMNodeThatIsAConfiguredDeviceGivesItsNetKey) {
    UserDefaults::standard().remove("problems.test.net");
    NetworkMonitor net("problems.test.net", {});
    auto config = net.config();
    NetDevice node;
    node.ip = "10.0.0.9";
    config.devices.push_back(node);
    net.setConfig(config);
    HealthProblem h;
    h.id = "rdm/0001:00000001/lamp";
    const auto p = ProblemCollector::ofHealth(h, &net, [](const std::string&) { return std::optional<std::string>("10.0.0.9"); });
    EXPECT_EQ(p.itemKey, "net:" + node.id);
}

TEST_F(ProblemCollectorTest, HealthProblemsJoinTheMetersSortedWithSuppressedOnesLeftOut) {
    FakeHealth health;
    HealthProblem explained, old, recent, same1, same2;
    explained.id = "ping/a";
    explained.suppressedBy = "switch";
    old = {"ping/b", NetSeverity::high, "Switch", {}, "weg", at(1)};
    recent = {"ping/c", NetSeverity::high, "Node", {}, "weg", at(9)};
    same1 = {"ntp/1", NetSeverity::warning, "", {}, "eins", {}};
    same2 = {"ntp/2", NetSeverity::warning, "", {}, "zwei", {}};
    auto acked = recent;
    acked.id = "ping/d";
    acked.severity = NetSeverity::disaster;
    acked.acknowledged = true;
    acked.ackNote = "bekannt";
    health.list = {explained, same1, old, acked, same2, recent};
    std::vector<std::string> ids;
    for (const auto& p : list(&health)) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"ping/c", "ping/b", "ntp/1", "ntp/2", "ping/d"}));
}

TEST_F(ProblemCollectorTest, AcknowledgementGoesToTheOwningEngine) {
    AlarmRemoteState state;
    auto r = rule(AlarmSeverity::alarm), other = rule(AlarmSeverity::warning);
    state.config.rules = {r, other};
    state.states[r.id] = {true, std::nullopt, at(0)};
    state.events = {event(AlarmEvent::Kind::raised, r.id, false), event(AlarmEvent::Kind::raised, r.id, false),
                    event(AlarmEvent::Kind::raised, other.id, false), event(AlarmEvent::Kind::commLost, std::nullopt, false),
                    event(AlarmEvent::Kind::cleared, r.id, false)};
    alarms().applyRemote(state);
    FakeHealth health;

    ProblemCollector::acknowledge(list().at(0), "Notiz", store(), &health);
    const auto& events = alarms().events();
    EXPECT_TRUE(events[0].acknowledged);
    EXPECT_TRUE(events[1].acknowledged);
    EXPECT_FALSE(events[2].acknowledged);  // another rule
    EXPECT_FALSE(events[3].acknowledged);  // the communication loss has its own entry
    EXPECT_FALSE(events[4].acknowledged);  // a clear is never acknowledged
    EXPECT_TRUE(list().at(0).acknowledged);

    UnifiedProblem comm;
    comm.ack = UnifiedProblem::PowerAck{meterID, std::nullopt};
    ProblemCollector::acknowledge(comm, "", store(), &health);
    EXPECT_TRUE(alarms().events()[3].acknowledged);
    EXPECT_FALSE(alarms().events()[2].acknowledged);

    UnifiedProblem net;
    net.ack = UnifiedProblem::NetAck{"ping/b"};
    ProblemCollector::acknowledge(net, "Kabel getauscht", store(), &health);
    UnifiedProblem board;  // no route
    ProblemCollector::acknowledge(board, "x", store(), &health);
    UnifiedProblem gone;
    gone.ack = UnifiedProblem::PowerAck{"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9", std::nullopt};
    ProblemCollector::acknowledge(gone, "", store(), &health);
    EXPECT_EQ(health.acks, (std::vector<std::pair<std::string, std::string>>{{"ping/b", "Kabel getauscht"}}));
}

}  // namespace
}  // namespace qv
