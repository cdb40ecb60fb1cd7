// The board store's side of the client mirror: taking the server's boards over, merging a fetched
// history, and the server's answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "BoardSampleTimes.h"
#include "support/BoardReadings.h"

namespace qv {
namespace {

using Sample = TovrelindaxStore::Sample;
using RackState = TovrelindaxStore::RackState;

std::vector<Sample> samples(std::initializer_list<double> times, double value = 1) {
    std::vector<Sample> out;
    for (double t : times) out.push_back({test::boardTime(t), {value, value, value, value}});
    return out;
}

std::vector<std::string> macs(const std::vector<RackState>& racks) {
    std::vector<std::string> out;
    for (const auto& state : racks) out.push_back(state.rack.mac);
    return out;
}

RackState board(const std::string& mac, std::vector<Sample> history = {}) {
    RackState state;
    state.rack.mac = mac;
    state.inputHistory = std::move(history);
    return state;
}

TovrelindaxRackRemote entry(const std::string& mac, std::optional<double> lastData = std::nullopt, double l1 = 10) {
    TovrelindaxRackRemote remote;
    remote.rack.mac = mac;
    remote.rack.name = "Board " + mac;
    if (lastData) {
        remote.data = test::boardReading({{"L1_Current", l1}});
        remote.lastData = test::boardTime(*lastData);
    }
    return remote;
}

class TovrelindaxStoreRemote : public ::testing::Test {
protected:
    void SetUp() override {
        store.racks.clear();
        store.applyRemote({});  // running off, empty map
        store.racks.clear();
    }
    void TearDown() override { store.racks.clear(); }
    TovrelindaxStore& store = TovrelindaxStore::shared();
};

TEST_F(TovrelindaxStoreRemote, TakesTheServersBoardsInItsOrder) {
    store.racks = {board("bbbb", samples({1, 2, 3})), board("cccc", samples({1, 2}))};
    store.racks[1].channelHistory[1] = samples({1});

    TovrelindaxRemoteState part;
    part.racks = {entry("zzzz", 100), entry("aaaa"), entry("bbbb", 100)};
    const auto fetch = store.applyRemote(part);

    EXPECT_EQ(macs(store.racks), (std::vector<std::string>{"zzzz", "aaaa", "bbbb"})) << "the part's order, not sorted";
    EXPECT_EQ(fetch, (std::vector<std::string>{"zzzz", "aaaa"})) << "boards with fewer than 2 input samples";
    EXPECT_EQ(test::sampleDates(store.racks[0].inputHistory), (std::vector<double>{100})) << "a new board records its reading";
    EXPECT_TRUE(store.racks[1].inputHistory.empty());
    EXPECT_FALSE(store.racks[1].data);
    EXPECT_EQ(test::sampleDates(store.racks[2].inputHistory), (std::vector<double>{1, 2, 3, 100})) << "B keeps its history";
    EXPECT_EQ(store.racks[2].rack.name, "Board bbbb") << "the announcement follows the server";
}

TEST_F(TovrelindaxStoreRemote, RecordsOnlyWhenTheReadingIsNew) {
    TovrelindaxRemoteState part;
    part.racks = {entry("aaaa", 100, 10)};
    store.applyRemote(part);
    store.applyRemote(part);
    EXPECT_EQ(test::sampleDates(store.racks[0].inputHistory), (std::vector<double>{100})) << "the same lastData twice";

    part.racks = {entry("aaaa", 101, 12)};
    EXPECT_TRUE(store.applyRemote(part).empty()) << "two samples now";
    EXPECT_EQ(test::sampleDates(store.racks[0].inputHistory), (std::vector<double>{100, 101}));
    EXPECT_EQ(store.racks[0].data->input("L1_Current"), 12.0);
    EXPECT_EQ(store.racks[0].lastData, test::boardTime(101));
}

TEST_F(TovrelindaxStoreRemote, DataAndTimeFollowTheEntryOnlyTogether) {
    TovrelindaxRemoteState part;
    part.racks = {entry("aaaa", 100, 10)};
    store.applyRemote(part);

    struct Case {
        const char* what;
        bool data;
        bool lastData;
        std::optional<std::string> error;
        double expectedL1;
        bool expectLastData;
    };
    const Case cases[] = {
        {"data without time: not taken, time cleared", true, false, std::nullopt, 10, false},
        {"neither: the old data stays, the error follows", false, false, "Zeitüberschreitung", 10, false},
        {"time without data: the old data stays", false, true, std::nullopt, 10, true},
    };
    for (const auto& c : cases) {
        auto e = entry("aaaa", 200, 99);
        if (!c.data) e.data.reset();
        if (!c.lastData) e.lastData.reset();
        e.error = c.error;
        part.racks = {e};
        store.applyRemote(part);
        ASSERT_TRUE(store.racks[0].data) << c.what;
        EXPECT_EQ(store.racks[0].data->input("L1_Current"), c.expectedL1) << c.what;
        EXPECT_EQ(store.racks[0].lastData.has_value(), c.expectLastData) << c.what;
        EXPECT_EQ(store.racks[0].error, c.error) << c.what;
        EXPECT_EQ(store.racks[0].inputHistory.size(), 1u) << c.what << ": no sample";
    }
}

TEST_F(TovrelindaxStoreRemote, RunningAndTheMapFollowTheServer) {
    auto& defaults = UserDefaults::standard();
    TovrelindaxRemoteState part;
    part.running = true;
    part.distributorMap = {{"Verteiler 1", "aaaa"}, {"FOH", ""}};
    store.applyRemote(part);
    EXPECT_TRUE(store.running());
    EXPECT_EQ(store.distributorMap(), part.distributorMap);
    EXPECT_TRUE(defaults.get(TovrelindaxStore::distributorMapKey)) << "written through the settings store";

    defaults.remove(TovrelindaxStore::distributorMapKey);
    TovrelindaxRemoteState same;
    same.running = true;
    same.distributorMap = {{"FOH", ""}, {"Verteiler 1", "aaaa"}};
    store.applyRemote(same);
    EXPECT_FALSE(defaults.get(TovrelindaxStore::distributorMapKey)) << "an equal map is not assigned again";

    store.applyRemote({});
    EXPECT_FALSE(store.running());
    EXPECT_TRUE(store.distributorMap().empty());
}

TEST_F(TovrelindaxStoreRemote, MergesAFetchedHistoryInFrontOfItsOwn) {
    store.racks = {board("aaaa", samples({10, 11}))};
    store.racks[0].channelHistory[3] = samples({10});
    store.racks[0].channelHistory[5] = samples({11});

    TovrelindaxHistoryRemote history{"aaaa", samples({5, 6, 7, 8, 9, 10, 11, 12}, 2), {}};
    history.channels[5] = samples({4, 11, 12});
    history.channels[7] = samples({1, 2, 30});
    store.applyRemoteHistory(history);

    const auto& merged = store.racks[0];
    EXPECT_EQ(test::sampleDates(merged.inputHistory), (std::vector<double>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(merged.inputHistory.back().values[0], 1) << "the local samples stay";
    EXPECT_EQ(test::sampleDates(merged.channelHistory.at(3)), (std::vector<double>{10})) << "only local";
    EXPECT_EQ(test::sampleDates(merged.channelHistory.at(5)), (std::vector<double>{4, 11}));
    EXPECT_EQ(test::sampleDates(merged.channelHistory.at(7)), (std::vector<double>{1, 2, 30})) << "taken whole";

    store.racks = {board("bbbb")};
    store.applyRemoteHistory({"bbbb", samples({1, 2}), {}});
    EXPECT_EQ(test::sampleDates(store.racks[0].inputHistory), (std::vector<double>{1, 2})) << "an empty history takes all";
    store.applyRemoteHistory({"gone", samples({1}), {}});
    EXPECT_EQ(macs(store.racks), std::vector<std::string>{"bbbb"}) << "a board that left is ignored";
}

TEST_F(TovrelindaxStoreRemote, ServerAnswersStateAndHistory) {
    auto a = board("aaaa", samples({1, 2}));
    a.channelHistory[4] = samples({2});
    a.error = "Verbindung abgelehnt";
    a.lastData = test::boardTime(2);
    a.data = test::boardReading({{"L1_Current", 3}});
    store.racks = {a, board("bbbb")};

    const auto state = store.remoteState();
    ASSERT_EQ(state.racks.size(), 2u);
    EXPECT_EQ(state.racks[0].rack.mac, "aaaa");
    EXPECT_EQ(state.racks[0].error, a.error);
    EXPECT_EQ(state.racks[0].lastData, a.lastData);
    EXPECT_EQ(state.racks[0].data, a.data);
    EXPECT_FALSE(state.racks[1].data);

    const auto history = store.remoteHistory("aaaa");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->mac, "aaaa");
    EXPECT_EQ(history->input, a.inputHistory);
    EXPECT_EQ(history->channels, a.channelHistory);
    EXPECT_FALSE(store.remoteHistory("AAAA")) << "exact text only";
    EXPECT_FALSE(store.remoteHistory("cccc"));
}

}  // namespace
}  // namespace qv
