// The node behaviour tracker: when silences of several nodes count as one common cause, which
// returns count as dropouts, console timeouts and their bursts, load above the peers, the alarm
// memory and the timeout line reader.
#include <gtest/gtest.h>

#include "Quorvantis/health/NodeWatch.h"

namespace qv::test {
namespace {

using Time = NodeWatch::Time;

const Time t0 = Time(std::chrono::seconds(1'800'000'000));
Time at(double seconds) { return t0 + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)); }

std::vector<std::string> ids(int count) {
    std::vector<std::string> list;
    for (int n = 1; n <= count; ++n) list.push_back("N" + std::to_string(n));
    return list;
}

// Silence seconds per node: the listed ones silent for `silent` s, the rest heard just now.
std::map<std::string, double> silences(int count, const std::vector<std::string>& silentIDs, double silent) {
    std::map<std::string, double> table;
    for (const auto& id : ids(count)) table[id] = 0;
    for (const auto& id : silentIDs) table[id] = silent;
    return table;
}

const NodeWatch::Reachable always = [](const std::string&, Time, Time) { return true; };

TEST(NodeWatchTest, IsGroupCountsTwoSilentNodesOnlyInSmallInstallationsAndReadsSites) {
    struct Case {
        std::vector<std::string> silent;
        std::size_t total;
        std::map<std::string, std::string> sites;
        bool group;
    };
    const std::vector<Case> cases{
        {{"N1"}, 4, {}, false},
        {{"N1", "N2"}, 8, {}, true},
        // Nine to eleven nodes: a quarter rounded down would still be 2; counted exactly they are too many.
        {{"N1", "N2"}, 9, {}, false},
        {{"N1", "N2"}, 11, {}, false},
        {{"N1", "N2"}, 12, {}, false},
        {{"N1", "N2", "N3"}, 20, {}, true},
        {{"N1", "N2", "N3"}, 20, {{"N1", "S"}, {"N2", "S"}, {"N3", "S"}}, false},
        {{"N1", "N2", "N3"}, 20, {{"N1", "S"}, {"N2", "S"}, {"N3", "T"}}, true},
        {{"N1", "N2", "N3"}, 20, {{"N1", "S"}, {"N2", "S"}}, true},
        {{"N1", "N2"}, 8, {{"N1", "S"}, {"N2", "S"}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        NodeWatch watch;
        watch.siteOf = cases[i].sites;
        EXPECT_EQ(watch.isGroup(cases[i].silent, cases[i].total), cases[i].group) << "case " << i;
    }
}

TEST(NodeWatchTest, AReturnAfterMoreThanTenSecondsCountsOnlyForAReachableNodeOutsideAGroupSilence) {
    struct Case {
        const char* what;
        int nodes;
        std::vector<std::string> silent;
        double seconds;
        bool othersHeard;
        bool reachable;
        std::size_t dropouts;  // of N1 after it is back
    };
    const std::vector<Case> cases{
        {"three nodes are too few to judge", 3, {"N1"}, 12, true, true, 0},
        {"silent 8 s opens no gap", 5, {"N1"}, 8, true, true, 0},
        {"silent 12 s and back", 5, {"N1"}, 12, true, true, 1},
        {"unreachable meanwhile: a real outage", 5, {"N1"}, 12, true, false, 0},
        {"nobody else heard", 5, {"N1"}, 12, false, true, 0},
        {"two of eight silent together", 8, {"N1", "N2"}, 12, true, true, 0},
        {"two of nine silent together", 9, {"N1", "N2"}, 12, true, true, 1},
    };
    for (const auto& c : cases) {
        NodeWatch watch;
        const NodeWatch::Reachable reach = [&](const std::string&, Time, Time) { return c.reachable; };
        watch.noteMA(silences(c.nodes, c.silent, c.seconds), c.othersHeard, at(100), reach);
        watch.noteMA(silences(c.nodes, {}, 0), true, at(101), reach);
        EXPECT_EQ(watch.dropouts["N1"].size(), c.dropouts) << c.what;
        EXPECT_TRUE(watch.gapOpen.empty()) << c.what;
    }
}

TEST(NodeWatchTest, DropoutsGiveAReasonFromTheSecondWithinTenMinutes) {
    NodeWatch watch;
    const auto dropout = [&](double when) {
        watch.noteMA(silences(5, {"N1"}, 12), true, at(when), always);
        watch.noteMA(silences(5, {}, 0), true, at(when + 1), always);
    };
    dropout(0);
    EXPECT_TRUE(watch.evaluate(ids(5), at(2)).empty());
    dropout(100);
    const auto findings = watch.evaluate(ids(5), at(102));
    ASSERT_EQ(findings.count("N1"), 1u);
    EXPECT_EQ(findings.at("N1").reasons, std::vector<std::string>{"2× kurz aus dem MA-Net in 10 min"});
    EXPECT_EQ(findings.at("N1").severity, NetSeverity::average);
    // The first return is pruned 600 s later, at the next announce pass.
    watch.noteMA(silences(5, {}, 0), true, at(602), always);
    EXPECT_TRUE(watch.evaluate(ids(5), at(602)).empty());
}

TEST(NodeWatchTest, TimeoutsCountForTenMinutesUnlessABurstSpansSeveralSites) {
    NodeWatch watch;
    watch.noteTimeout("N1", at(0));
    auto findings = watch.evaluate(ids(5), at(600));
    EXPECT_EQ(findings.at("N1").reasons, std::vector<std::string>{"Pult meldet Zeitüberschreitung"});
    EXPECT_TRUE(watch.evaluate(ids(5), at(601)).empty());
    watch.noteTimeout("N1", at(700));
    watch.noteTimeout("N1", at(710));
    EXPECT_EQ(watch.evaluate(ids(5), at(720)).at("N1").reasons,
              std::vector<std::string>{"Pult meldet 2× Zeitüberschreitung"});

    NodeWatch spread;
    spread.siteOf = {{"N1", "S"}, {"N2", "S"}, {"N3", "T"}};
    for (const auto& id : {"N1", "N2", "N3"}) spread.noteTimeout(id, at(0));
    EXPECT_TRUE(spread.evaluate(ids(5), at(10)).empty());

    NodeWatch oneSite;
    oneSite.siteOf = {{"N1", "S"}, {"N2", "S"}, {"N3", "S"}};
    for (const auto& id : {"N1", "N2", "N3"}) oneSite.noteTimeout(id, at(0));
    EXPECT_EQ(oneSite.evaluate(ids(5), at(10)).size(), 3u);
}

TEST(NodeWatchTest, LoadAboveThePeerMedianTakesHalfAnHourAndMemoryOnlyAccompanies) {
    NodeWatch watch;
    const auto sample = [&](double when, double ownCPU, double ownMem, int peers) {
        watch.samples["N1"] = {ownCPU, ownMem, at(when)};
        for (int n = 2; n < 2 + peers; ++n) watch.samples["N" + std::to_string(n)] = {20.0, 30.0, at(when)};
    };
    sample(0, 29, 40, 3);
    EXPECT_TRUE(watch.evaluate(ids(4), at(0)).empty());
    sample(1799, 29, 40, 3);
    EXPECT_TRUE(watch.evaluate(ids(4), at(1799)).empty());
    sample(1800, 29, 40, 3);
    EXPECT_EQ(watch.evaluate(ids(4), at(1800)).at("N1").reasons,
              (std::vector<std::string>{"CPU 29 % statt 20 % wie die anderen", "Speicher 40 % statt 30 %"}));

    // With only two peers reporting there is no median, and the high-load time starts again.
    NodeWatch twoPeers;
    twoPeers.samples = {{"N1", {29.0, 40.0, at(0)}}, {"N2", {20.0, 30.0, at(0)}}, {"N3", {20.0, 30.0, at(0)}}};
    twoPeers.evaluate(ids(3), at(0));
    EXPECT_TRUE(twoPeers.cpuHighSince.empty());

    // Memory alone is no finding; with a timeout it follows the timeout reason.
    NodeWatch memory;
    memory.samples = {{"N1", {20.0, 40.0, at(0)}}};
    for (int n = 2; n <= 4; ++n) memory.samples["N" + std::to_string(n)] = {20.0, 30.0, at(0)};
    memory.evaluate(ids(4), at(0));
    for (auto& [id, s] : memory.samples) s.at = at(1800);
    EXPECT_TRUE(memory.evaluate(ids(4), at(1800)).empty());
    memory.noteTimeout("N1", at(1800));
    EXPECT_EQ(memory.evaluate(ids(4), at(1800)).at("N1").reasons,
              (std::vector<std::string>{"Pult meldet Zeitüberschreitung", "Speicher 40 % statt 30 %"}));
}

TEST(NodeWatchTest, ThePeerMedianOfAnEvenCountIsTheMeanOfTheMiddleTwoAndLeavesOutOnlyTheNodeItself) {
    struct Case {
        double own;
        std::vector<double> peers;
        bool high;  // more than 8 points above the peers' median
    };
    const std::vector<Case> cases{
        {33.1, {10, 20, 30, 40}, true},   // median 25
        {33.0, {10, 20, 30, 40}, false},
        {29.0, {20, 20, 29, 50}, false},  // median 24.5, the own value sits among the peers
        {20.1, {12, 12, 12}, true},
    };
    for (const auto& c : cases) {
        NodeWatch watch;
        watch.samples["N0"] = {c.own, std::nullopt, at(0)};
        for (std::size_t i = 0; i < c.peers.size(); ++i)
            watch.samples["P" + std::to_string(i)] = {c.peers[i], std::nullopt, at(0)};
        std::vector<std::string> all{"N0"};
        for (std::size_t i = 0; i < c.peers.size(); ++i) all.push_back("P" + std::to_string(i));
        watch.evaluate(all, at(0));
        EXPECT_EQ(watch.cpuHighSince.count("N0") == 1, c.high) << c.own;
    }
}

TEST(NodeWatchTest, ANodeOddAgainWithinSixHoursOfItsLastAlarmIsOnlyInfo) {
    NodeWatch watch;
    watch.noteTimeout("N1", at(0));
    EXPECT_EQ(watch.evaluate(ids(4), at(0)).at("N1").severity, NetSeverity::average);
    EXPECT_TRUE(watch.evaluate(ids(4), at(700)).empty());
    EXPECT_FALSE(watch.alarmed.count("N1"));
    watch.noteTimeout("N1", at(3600));
    EXPECT_EQ(watch.evaluate(ids(4), at(3600)).at("N1").severity, NetSeverity::info);
    watch.noteTimeout("N1", at(25200));
    EXPECT_EQ(watch.evaluate(ids(4), at(25200)).at("N1").severity, NetSeverity::average);
}

TEST(NodeWatchTest, ResetForgetsTheNodesEvidenceButNotItsAlarmMemory) {
    NodeWatch watch;
    watch.noteTimeout("N1", at(0));
    watch.noteTimeout("N2", at(0));
    watch.evaluate(ids(4), at(0));
    watch.gapOpen["N1"] = at(0);
    watch.dropouts["N1"] = {at(0)};
    watch.cpuHighSince["N1"] = at(0);
    watch.reset("N1");
    EXPECT_FALSE(watch.gapOpen.count("N1") || watch.dropouts.count("N1") || watch.cpuHighSince.count("N1"));
    ASSERT_EQ(watch.timeouts.size(), 1u);
    EXPECT_EQ(watch.timeouts[0].id, "N2");
    EXPECT_TRUE(watch.lastAlarm.count("N1"));
}

TEST(NodeWatchTest, TimeoutLinesNameTheNodeAddressOnlyWithTheMarkerAndDirectlyBeforeNode) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"SM_STATION_TIMEOUT station 192.168.0.21(Node) lost", "192.168.0.21"},
        {"SM_STATION_TIMEOUT 10.0.0.2(Pult) 192.168.0.21(Node)", "192.168.0.21"},
        {"SM_STATION_TIMEOUT station 192.168.0.21 (Node) lost", std::nullopt},
        {"station 192.168.0.21(Node) lost", std::nullopt},
    };
    for (const auto& [line, ip] : cases) EXPECT_EQ(NodeWatch::timeoutNodeIP(line), ip) << line;
}

}  // namespace
}  // namespace qv::test
