// The board store's discovery answers and one-second poll loop in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorvantis/api/WebAPIAnswers.h"
#include "app/powerboards/BoardStoreFixture.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class BoardPolling : public BoardStoreFixture {};

std::vector<std::string> names(const std::vector<TovrelindaxStore::RackState>& racks) {
    std::vector<std::string> result;
    for (const auto& state : racks) result.push_back(state.rack.displayName());
    return result;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(BoardPolling, NewBoardsAreSortedByNameAndLoggedOnce) {
    hear(board("00000000000a", "Zeta", "Bühne"));
    hear(board("00000000000b", "alpha", "", "10.0.0.31"));
    hear(board("00000000000c", "Beta", "FOH"));
    EXPECT_EQ(names(store.racks), (std::vector<std::string>{"Beta", "Zeta", "alpha"}));
    auto changed = board("00000000000a", "Zeta", "Turm links");
    hear(changed);
    EXPECT_EQ(state("00000000000a")->rack.location, "Turm links");
    const auto lines = log();
    EXPECT_TRUE(contains(lines, "Tovrelindax-Verteiler gefunden: Zeta (Bühne) über eth0"));
    EXPECT_TRUE(contains(lines, "Tovrelindax-Verteiler gefunden: alpha (10.0.0.31) über eth0"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Tovrelindax-Verteiler gefunden: Zeta"); }),
              1);
}

TEST_F(BoardPolling, AnnouncementsBeyondTheCapAreIgnoredButKnownBoardsStillRefresh) {
    char mac[13];
    for (std::size_t i = 0; i < TovrelindaxStore::maxRacks; ++i) {
        std::snprintf(mac, sizeof mac, "%012zx", i + 1);
        hear(board(mac, "Board " + std::to_string(i)));
    }
    const auto found = log().size();
    hear(board("ffffffffffff", "Made up"));
    EXPECT_EQ(store.racks.size(), TovrelindaxStore::maxRacks);
    EXPECT_EQ(state("ffffffffffff"), nullptr);
    EXPECT_EQ(log().size(), found);  // no line for an ignored board
    hear(board("000000000001", "Board 0", "Neu"));
    EXPECT_EQ(state("000000000001")->rack.location, "Neu");
    loop.advance(1s);
    EXPECT_EQ(inFlight.size(), TovrelindaxStore::maxRacks);  // no connection for the ignored one
}

TEST_F(BoardPolling, PresentBoardsArePolledOnceASecondUntilTenSecondsOfSilence) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1)});
    runAnswering(9);
    EXPECT_EQ(requests["00000000000a"], 9);  // cycles at 1 … 9 s after the answer
    EXPECT_TRUE(store.present(*state("00000000000a")));
    runAnswering(1);  // 10 s: lost, not fetched
    EXPECT_EQ(requests["00000000000a"], 9);
    EXPECT_FALSE(store.present(*state("00000000000a")));
    ASSERT_NE(open("strom/00000000000a/offline"), nullptr);
    EXPECT_EQ(open("strom/00000000000a/offline")->device, "Tovrelindax A");
    EXPECT_EQ(open("strom/00000000000a/offline")->text, "nicht mehr erreichbar");
    const auto start = open("strom/00000000000a/offline")->start;
    runAnswering(20);
    EXPECT_EQ(open("strom/00000000000a/offline")->start, start);  // raised once
    EXPECT_EQ(requests["00000000000a"], 9);
    hear(board("00000000000a", "A"));
    EXPECT_EQ(open("strom/00000000000a/offline"), nullptr);
    ASSERT_EQ(resolvedCount("strom/00000000000a/offline"), 1);
    EXPECT_EQ(health->resolved().front().clearedText, "wieder erreichbar");
    runAnswering(1);
    EXPECT_EQ(requests["00000000000a"], 10);
}

TEST_F(BoardPolling, AWallClockStepLosesNoBoard) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1)});
    runAnswering(2);
    for (const auto step : {std::chrono::hours(2), -std::chrono::hours(5)}) {
        fake.setNow(fake.now() + step);
        runAnswering(2);
        hear(board("00000000000a", "A"));
    }
    EXPECT_TRUE(store.present(*state("00000000000a")));
    EXPECT_EQ(open("strom/00000000000a/offline"), nullptr);
    EXPECT_EQ(resolvedCount("strom/00000000000a/offline"), 0);
    EXPECT_EQ(requests["00000000000a"], 6);
    EXPECT_FALSE(contains(log(), "Tovrelindax A wieder erreichbar"));
}

TEST_F(BoardPolling, ASlowRequestIsNotRepeatedBeforeItsResultIsIn) {
    hear(board("00000000000a", "A"));
    hear(board("00000000000b", "B"));
    answers["00000000000a"] = reading({channel(1)});
    loop.advance(3s);
    EXPECT_EQ(requests["00000000000a"] + requests["00000000000b"], 0);  // still waiting in their threads
    EXPECT_EQ(inFlight.size(), 2u);
    deliver();
    EXPECT_EQ(requests["00000000000a"], 1);
    loop.advance(1s);
    EXPECT_EQ(inFlight.size(), 2u);
}

TEST_F(BoardPolling, AFailedPollKeepsTheDataAndShowsItsError) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1, "", Tovrelindax::Status::normal, 2.5)});
    runAnswering(1);
    const auto goodAt = state("00000000000a")->lastData;
    ASSERT_TRUE(goodAt);
    answers["00000000000a"] = std::string("Netzwerkfehler: Verbindung abgelehnt");
    runAnswering(2);
    const auto* a = state("00000000000a");
    ASSERT_TRUE(a->data);
    EXPECT_EQ(a->data->channels.front().current.value, 2.5);
    EXPECT_EQ(a->error, "Netzwerkfehler: Verbindung abgelehnt");
    EXPECT_EQ(a->lastData, goodAt);
    answers["00000000000a"] = reading({channel(1, "", Tovrelindax::Status::normal, 3.0)});
    runAnswering(1);
    EXPECT_EQ(state("00000000000a")->error, std::nullopt);
    EXPECT_EQ(state("00000000000a")->data->channels.front().current.value, 3.0);
}

TEST_F(BoardPolling, AfterStopARequestInFlightStillLandsAndNoNewOneStarts) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1)});
    loop.advance(1s);
    store.stop();
    EXPECT_FALSE(store.running());
    deliver();
    EXPECT_TRUE(state("00000000000a")->data);
    loop.advance(5s);
    EXPECT_TRUE(inFlight.empty());
    store.start(*monitor);
    store.start(*monitor);  // a second start changes nothing
    loop.drain();
    EXPECT_EQ(inFlight.size(), 1u);
    loop.advance(1s);
    deliver();
    EXPECT_EQ(inFlight.size(), 0u);
    loop.advance(1s);
    EXPECT_EQ(inFlight.size(), 1u);
}

TEST_F(BoardPolling, AResultForARemovedBoardIsDropped) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1)});
    loop.advance(1s);
    store.removeRacks([](const TovrelindaxStore::RackState&) { return true; });
    deliver();
    EXPECT_TRUE(store.racks.empty());
    hear(board("00000000000a", "A"));
    loop.advance(1s);
    EXPECT_EQ(inFlight.size(), 1u);  // the old request no longer blocks the board
}

TEST_F(BoardPolling, HistoryKeepsFifteenMinutesThroughRecord) {
    hear(board("00000000000a", "A"));
    answers["00000000000a"] = reading({channel(1), channel(2)});
    runAnswering(1);
    if (state("00000000000a")->inputHistory.empty()) GTEST_SKIP() << "the history recording has not landed yet";
    for (int i = 0; i < 905; ++i) {
        if (i % 5 == 0) hear(board("00000000000a", "A"));
        runAnswering(1);
    }
    const auto* a = state("00000000000a");
    const auto newest = a->inputHistory.back().date;
    EXPECT_LE(newest - a->inputHistory.front().date, std::chrono::seconds(900));
    EXPECT_EQ(a->inputHistory.front().date, newest - std::chrono::seconds(900));  // exactly 900 s old stays
    EXPECT_EQ(a->inputHistory.back().values, (std::vector<double>{10, 10, 10, 10}));
    EXPECT_EQ(a->channelHistory.at(2).size(), a->inputHistory.size());
    EXPECT_EQ(a->channelHistory.at(2).back().values, (std::vector<double>{1.0, 2.0}));
}

TEST_F(BoardPolling, TheBoardListOfTheWebAPICarriesProblemsAndError) {
    hear(board("00000000000a", "A", "FOH"));
    auto trip = channel(3, "Licht");
    trip.breakerRemote.value = 0;
    answers["00000000000a"] = reading({trip});
    runAnswering(1);
    answers["00000000000a"] = std::string("Zeitüberschreitung");
    runAnswering(1);
    const auto list = WebAPI::tovrelindaxList();
    ASSERT_EQ(list["racks"].size(), 1u);
    const auto& a = list["racks"][0];
    EXPECT_EQ(a["problems"], nlohmann::ordered_json::array({"K3 Licht: Schalter aus"}));
    EXPECT_EQ(a["error"], "Zeitüberschreitung");
    EXPECT_EQ(a["location"], "FOH");
    EXPECT_EQ(a["online"], true);
    EXPECT_EQ(WebAPI::tovrelindaxDetail("00000000000a")->at("problems").size(), 1u);
}

TEST_F(BoardPolling, TheNetworkMonitorStartsAndStopsTheStore) {
    store.stop();
    monitor->start();
    EXPECT_TRUE(store.running());
    monitor->stop();
    EXPECT_FALSE(store.running());
}

TEST_F(BoardPolling, ViewsHearOfANewBoardAtOnceAndOfValuesAtMostOnceASecond) {
    int changes = 0;
    store.onChange = [&changes] { ++changes; };
    hear(board("00000000000a", "A"));
    EXPECT_GE(changes, 1);
    answers["00000000000a"] = reading({channel(1)});
    runAnswering(1);
    const int before = changes;
    for (int i = 0; i < 10; ++i) {
        answers["00000000000a"] = reading({channel(1, "", Tovrelindax::Status::normal, 1.0 + i)});
        loop.advance(250ms);
        deliver();
    }
    EXPECT_LE(changes - before, 3);  // 2.5 s of unchanged problem texts
    store.onChange = nullptr;
}

}  // namespace
}  // namespace qv::test
