// The board alarms: each condition raised once and cleared once with the texts of the problem list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Quorvantis/health/ConditionProblems.h"
#include "app/powerboards/BoardStoreFixture.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using S = Tovrelindax::Status;

const std::string mac = "001a2b3c4d5e";

class BoardAlarms : public BoardStoreFixture {
protected:
    void SetUp() override {
        BoardStoreFixture::SetUp();
        hear(board(mac, "Verteiler 1"));
    }

    void answer(Tovrelindax::MonitoringData data) {
        answers[mac] = std::move(data);
        runAnswering(1);
        hear(board(mac, "Verteiler 1"));
    }

    int count(const std::string& prefix) const {
        const auto lines = log();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& line) { return line.starts_with(prefix); }));
    }
};

struct ConditionCase {
    const char* what;
    std::function<void(Tovrelindax::MonitoringData&)> raise;   // makes the condition present
    std::function<void(Tovrelindax::MonitoringData&)> worse;   // still present, another state
    std::string key;
    std::string device;
    std::string text;
    std::string cleared;
};

Tovrelindax::MonitoringData normal() {
    auto data = reading({channel(1), channel(3, "Licht"), channel(4, "Output 4")});
    data.breakers["MCCB"] = {"Hauptschalter", {.enabled = true, .status = S::normal, .value = 1}};
    data.breakers["EmergencyStop"] = {"", {.enabled = true, .status = S::normal, .value = 1}};
    data.inputs["L1_Voltage"] = {"", {.enabled = true, .status = S::normal, .value = 230}};
    data.inputs["Mains_Frequency"] = {"Netzfrequenz", {.enabled = true, .status = S::normal, .value = 50}};
    return data;
}

Tovrelindax::Channel& ch(Tovrelindax::MonitoringData& data, std::int64_t n) {
    return *std::find_if(data.channels.begin(), data.channels.end(),
                         [n](const Tovrelindax::Channel& c) { return c.number == n; });
}

TEST_F(BoardAlarms, EachConditionIsRaisedOnceAndClearedOnce) {
    const std::vector<ConditionCase> cases = {
        {"breaker trip", [](auto& d) { ch(d, 3).breakerRemote.value = 0; },
         [](auto& d) { ch(d, 3).breakerRemote.value = 0; ch(d, 3).current.value = 0; },
         "strom/" + mac + "/trip3", "Verteiler 1 K3 \u201ELicht\u201C", "Schutzschalter ausgelöst \u2013 vorher unter Last",
         "Schutzschalter wieder ein"},
        {"over-current", [](auto& d) { ch(d, 4).current.status = S::over; ch(d, 4).current.value = 17.26; },
         [](auto& d) { ch(d, 4).current.status = S::critical; ch(d, 4).current.value = 25; },
         "strom/" + mac + "/over4", "Verteiler 1 K4", "über Maximum \u2013 17.3 A (Grenze 16.0 A)", "Strom wieder normal"},
        {"over-current without a limit",
         [](auto& d) { ch(d, 1).current.status = S::hardOver; ch(d, 1).current.value = 20; ch(d, 1).current.max.reset(); },
         [](auto& d) { ch(d, 1).current.status = S::over; ch(d, 1).current.max.reset(); },
         "strom/" + mac + "/over1", "Verteiler 1 K1", "Überlast \u2013 20.0 A (Grenze 16.0 A)", "Strom wieder normal"},
        {"residual current",
         [](auto& d) { ch(d, 3).residualCurrent.status = S::over; ch(d, 3).residualCurrent.value = 0.035; },
         [](auto& d) { ch(d, 3).residualCurrent.status = S::critical; ch(d, 3).residualCurrent.value = 0.04; },
         "strom/" + mac + "/rcd3", "Verteiler 1 K3 \u201ELicht\u201C", "Fehlerstrom 35 mA", "Fehlerstrom wieder normal"},
        {"breaker module", [](auto& d) { d.breakers["MCCB"].monitoring.status = S::critical; },
         [](auto& d) { d.breakers["MCCB"].monitoring.status = S::hardOver; },
         "strom/" + mac + "/brkMCCB", "Verteiler 1", "Hauptschalter \u2013 kritisch", "Hauptschalter wieder normal"},
        {"breaker module without a name", [](auto& d) { d.breakers["EmergencyStop"].monitoring.status = S::under; },
         [](auto& d) { d.breakers["EmergencyStop"].monitoring.status = S::over; },
         "strom/" + mac + "/brkEmergencyStop", "Verteiler 1", "EmergencyStop \u2013 unter Minimum",
         "EmergencyStop wieder normal"},
        {"supply input", [](auto& d) { d.inputs["L1_Voltage"].monitoring = {true, S::under, 187.04}; },
         [](auto& d) { d.inputs["L1_Voltage"].monitoring = {true, S::under, 150}; },
         "strom/" + mac + "/inL1_Voltage", "Verteiler 1", "Einspeisung L1_Voltage unter Minimum (187.0)",
         "Einspeisung L1_Voltage wieder normal"},
        {"named supply input", [](auto& d) { d.inputs["Mains_Frequency"].monitoring = {true, S::over, 52.5}; },
         [](auto& d) { d.inputs["Mains_Frequency"].monitoring = {true, S::critical, 53}; },
         "strom/" + mac + "/inMains_Frequency", "Verteiler 1", "Einspeisung Netzfrequenz über Maximum (52.5)",
         "Einspeisung Netzfrequenz wieder normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer(normal());
        auto present = normal();
        c.raise(present);
        answer(present);
        const auto* problem = open(c.key);
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->device, c.device);
        EXPECT_EQ(problem->text, c.text);
        EXPECT_EQ(problem->severity, NetSeverity::high);
        EXPECT_EQ(problem->source, "Strom");
        const auto start = problem->start;
        auto worse = normal();
        c.worse(worse);
        answer(worse);
        answer(worse);
        ASSERT_NE(open(c.key), nullptr);
        EXPECT_EQ(open(c.key)->start, start);
        answer(normal());
        EXPECT_EQ(open(c.key), nullptr);
        EXPECT_EQ(resolvedCount(c.key), 1);
        const auto it = std::find_if(health->resolved().begin(), health->resolved().end(),
                                     [&](const NetProblem& p) { return p.id == c.key; });
        EXPECT_EQ(it->clearedText, c.cleared);
        answer(normal());
        EXPECT_EQ(resolvedCount(c.key), 1);  // cleared once
    }
    EXPECT_TRUE(health->problems().empty());
}

TEST_F(BoardAlarms, TheTripTextTellsWhetherTheChannelWasUnderLoad) {
    const std::vector<std::tuple<std::optional<double>, std::string>> cases = {
        {std::nullopt, "Schutzschalter ausgelöst"},  // the first answer of the board
        {0.3, "Schutzschalter ausgelöst"},
        {0.31, "Schutzschalter ausgelöst \u2013 vorher unter Last"},
    };
    for (const auto& [before, text] : cases) {
        store.removeRacks([](const auto&) { return true; });
        hear(board(mac, "Verteiler 1"));
        if (before) {
            auto data = normal();
            ch(data, 4).current.value = *before;
            answer(data);
        }
        auto off = normal();
        ch(off, 4).breakerRemote.value = 0;
        answer(off);
        ASSERT_NE(open("strom/" + mac + "/trip4"), nullptr);
        EXPECT_EQ(open("strom/" + mac + "/trip4")->text, text);
    }
}

TEST_F(BoardAlarms, UnderCurrentWarnsOncePerEpisodeAndNotForATrippedChannel) {
    auto under = normal();
    ch(under, 3).current.status = S::under;
    ch(under, 3).current.value = 0.054;
    answer(under);
    answer(under);
    EXPECT_EQ(count("Verteiler 1 K3 \u201ELicht\u201C: Strom unter Minimum (0.05 A) \u2013 Last weg?"), 1);
    EXPECT_TRUE(health->problems().empty());
    answer(normal());
    answer(under);
    EXPECT_EQ(count("Verteiler 1 K3 \u201ELicht\u201C: Strom unter Minimum"), 2);
    ch(under, 4).current.status = S::under;
    ch(under, 4).breakerRemote.value = 0;
    answer(under);
    EXPECT_EQ(count("Verteiler 1 K4: Strom unter Minimum"), 0);
    EXPECT_NE(open("strom/" + mac + "/trip4"), nullptr);
}

TEST_F(BoardAlarms, NotValidAndNotMonitoredRaiseNothingAndMissingPartsAreNotEvaluated) {
    auto data = normal();
    data.inputs["L1_Voltage"].monitoring.status = S::notValid;
    ch(data, 1).current.status = S::notMonitored;
    ch(data, 1).residualCurrent.status = S::notValid;
    data.inputs["L1_Current"].monitoring.status = S::critical;  // the phase currents raise nothing
    answer(data);
    EXPECT_TRUE(health->problems().empty());
    auto over = normal();
    ch(over, 4).current.status = S::over;
    answer(over);
    ASSERT_NE(open("strom/" + mac + "/over4"), nullptr);
    auto without = normal();
    without.channels.pop_back();  // channel 4 is missing: neither raised nor cleared
    answer(without);
    EXPECT_NE(open("strom/" + mac + "/over4"), nullptr);
}

TEST_F(BoardAlarms, RemovingABoardEndsItsProblemsQuietlyAndForgetsItsFlags) {
    hear(board("00000000000b", "Verteiler 2"));
    auto over = normal();
    ch(over, 4).current.status = S::over;
    answers["00000000000b"] = over;
    answer(over);
    ASSERT_NE(open("strom/" + mac + "/over4"), nullptr);
    ASSERT_NE(open("strom/00000000000b/over4"), nullptr);
    store.removeRacks([](const TovrelindaxStore::RackState& s) { return s.rack.mac == mac; });
    EXPECT_EQ(open("strom/" + mac + "/over4"), nullptr);
    EXPECT_NE(open("strom/00000000000b/over4"), nullptr);
    EXPECT_EQ(count("Verteiler 1 K4: über Maximum \u2013 1.0 A (Grenze 16.0 A) \u2013 Verteiler entfernt"), 1);
    hear(board(mac, "Verteiler 1"));
    answer(over);  // its flag went with it: raised again
    EXPECT_NE(open("strom/" + mac + "/over4"), nullptr);
}

// Problems saved by an earlier run of the program.
TEST_F(BoardAlarms, ProblemsLeftOpenByAnEarlierRunEnd) {
    health->set(ConditionProblems::channelCurrent(mac, 4, "Verteiler 1 K4", BoardStatus::over, 20, 16));
    health->set(ConditionProblems::residualCurrent(mac, 9, "Verteiler 1 K9", BoardStatus::over, 0.05));
    health->set(ConditionProblems::breakerTripped(mac, 3, "Verteiler 1 K3", true, 0.0));
    health->set(ConditionProblems::boardOffline("00000000cafe", "Alt", true));
    auto data = normal();
    ch(data, 3).breakerRemote.value = 0;  // still tripped
    answer(data);
    EXPECT_EQ(open("strom/" + mac + "/over4"), nullptr);  // ended while the program was down
    EXPECT_EQ(open("strom/" + mac + "/rcd9"), nullptr);   // the channel is gone
    EXPECT_NE(open("strom/" + mac + "/trip3"), nullptr);  // still there
    const auto it = std::find_if(health->resolved().begin(), health->resolved().end(),
                                 [](const NetProblem& p) { return p.id == "strom/" + mac + "/over4"; });
    ASSERT_NE(it, health->resolved().end());
    EXPECT_EQ(it->clearedText, "Strom wieder normal");
    EXPECT_NE(open("strom/00000000cafe/offline"), nullptr);
    runAnswering(static_cast<int>(TovrelindaxStore::staleProblemAge));
    EXPECT_EQ(open("strom/00000000cafe/offline"), nullptr);  // a board this run never heard
    EXPECT_NE(open("strom/" + mac + "/trip3"), nullptr);
}

// Records the calls a lost board makes, with a host adapter that is down.
struct AdapterDown : TovrelindaxHealth {
    std::vector<std::string> calls;
    std::vector<std::string> open;
    void offline(const std::string& m, const std::string&, bool active) override {
        calls.push_back("offline " + m + (active ? " an" : " aus"));
    }
    void breakerTripped(const std::string&, std::int64_t, const std::string&, bool, std::optional<double>) override {}
    void channelCurrent(const std::string&, std::int64_t, const std::string&, S, std::optional<double>,
                        std::optional<double>) override {}
    void residualCurrent(const std::string&, std::int64_t, const std::string&, S, std::optional<double>) override {}
    void breaker(const std::string&, const std::string&, const std::string&, const std::string&, S) override {}
    void supplyInput(const std::string&, const std::string&, const std::string&, const std::string&, S,
                     std::optional<double>) override {}
    void close(const std::string& key, const std::string&) override { calls.push_back("close " + key); }
    std::vector<std::string> openKeys() const override { return open; }
    void endQuietly(const std::string& key, const std::string&) override { calls.push_back("end " + key); }
    std::optional<std::string> downAdapter(const std::string& ipv4) const override {
        if (ipv4 == "10.0.0.20") return std::string("eth0 (Ethernet eth0) ohne Verbindung");
        return std::nullopt;
    }
};

TEST_F(BoardAlarms, ABoardBehindADownAdapterIsOnlyLogged) {
    AdapterDown down;
    attach(&down);
    runAnswering(12);
    runAnswering(5);
    EXPECT_TRUE(down.calls.empty());
    EXPECT_EQ(count("Tovrelindax Verteiler 1 nicht mehr erreichbar \u2013 Folge von eth0 (Ethernet eth0) ohne Verbindung"), 1);
    hear(board(mac, "Verteiler 1"));
    const auto& events = monitor->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text, "Tovrelindax Verteiler 1 wieder erreichbar");
    EXPECT_EQ(events.front().source, "Strom");
    EXPECT_TRUE(events.front().cleared.value_or(false));
    EXPECT_TRUE(down.calls.empty());
    attach(boardHealth.get());
}

}  // namespace
}  // namespace qv::test
