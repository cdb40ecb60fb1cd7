// The mirrored part "tovrelindax": snapshot and apply through the shared coder, and the one-time
// history fetch per board, asked again after a failure.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/powerboards/TovrelindaxMirror.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"
#include "BoardSampleTimes.h"
#include "support/BoardReadings.h"

namespace qv {
namespace {

struct Request {
    std::string action;
    std::string payload;
    TovrelindaxMirror::Reply reply;
};

class TovrelindaxMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.racks.clear();
        mirror = std::make_shared<TovrelindaxMirror>(
            store, [this](const std::string& action, const std::string& payload, TovrelindaxMirror::Reply reply) {
                sent.push_back({action, payload, std::move(reply)});
            });
    }
    void TearDown() override { store.racks.clear(); }

    // A part with boards of these MACs, each with a reading at `time`.
    std::string part(const std::vector<std::string>& macs, double time = 100) {
        TovrelindaxRemoteState state;
        for (const auto& mac : macs) {
            TovrelindaxRackRemote rack;
            rack.rack.mac = mac;
            rack.data = test::boardReading({{"L1_Current", 5}});
            rack.lastData = test::boardTime(time);
            state.racks.push_back(rack);
        }
        return RemoteStateJSON::encode(toJSON(state));
    }
    std::string historyAnswer(const std::string& mac, std::initializer_list<double> times) {
        TovrelindaxHistoryRemote history{mac, {}, {}};
        for (double t : times) history.input.push_back({test::boardTime(t), {1, 2, 3, 4}});
        return RemoteStateJSON::encode(toJSON(history));
    }

    TovrelindaxStore& store = TovrelindaxStore::shared();
    std::vector<Request> sent;
    std::shared_ptr<TovrelindaxMirror> mirror;
};

TEST_F(TovrelindaxMirrorTest, NameAndIntervalAndSnapshot) {
    EXPECT_EQ(mirror->remoteName(), "tovrelindax");
    EXPECT_EQ(mirror->remoteInterval(), 1.0);
    mirror->applyRemote(part({"aaaa"}));
    const auto snapshot = RemoteStateJSON::decode(mirror->remoteSnapshot());
    EXPECT_EQ(snapshot.at("racks").size(), 1u);
    EXPECT_FALSE(snapshot.at("racks")[0].contains("inputHistory")) << "no histories every second";
    EXPECT_EQ(mirror->remoteSnapshot(), mirror->remoteSnapshot()) << "equal states give equal bytes";
}

TEST_F(TovrelindaxMirrorTest, FetchesEachHistoryOnce) {
    mirror->applyRemote(part({"aaaa", "bbbb"}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].action, "tovrelindax.history");
    EXPECT_EQ(RemoteStateJSON::decode(sent[0].payload), nlohmann::json({{"mac", "aaaa"}}));
    EXPECT_EQ(RemoteStateJSON::decode(sent[1].payload), nlohmann::json({{"mac", "bbbb"}}));
    EXPECT_EQ(mirror->historyRequested(), (std::set<std::string>{"aaaa", "bbbb"}));

    mirror->applyRemote(part({"aaaa", "bbbb"}, 100));
    EXPECT_EQ(sent.size(), 2u) << "a request under way is not repeated";

    sent[0].reply(historyAnswer("aaaa", {10, 20}), nullptr);
    EXPECT_EQ(store.racks[0].inputHistory.size(), 3u) << "merged in front of the board's own sample";
    sent[1].reply(historyAnswer("bbbb", {}), nullptr);
    EXPECT_EQ(store.racks[1].inputHistory.size(), 1u);

    mirror->applyRemote(part({"aaaa", "bbbb"}, 100));
    EXPECT_EQ(sent.size(), 2u) << "once per process, even while a board still has fewer than 2 samples";
}

TEST_F(TovrelindaxMirrorTest, AFailedFetchIsAskedAgainByTheNextApply) {
    struct Case {
        const char* what;
        std::optional<std::string> body;
        bool error;
    };
    const Case failures[] = {
        {"refused by the server", std::nullopt, true},
        {"an answer that is no history", std::string(R"({"mac":"aaaa"})"), false},
        {"no JSON", std::string("kaputt"), false},
        {"no body", std::nullopt, false},
    };
    for (const auto& c : failures) {
        sent.clear();
        mirror->applyRemote(part({"aaaa"}));
        ASSERT_EQ(sent.size(), 1u) << c.what;
        sent[0].reply(c.body, c.error ? std::make_exception_ptr(std::runtime_error("Verteiler auf dem Server unbekannt"))
                                      : nullptr);
        EXPECT_TRUE(mirror->historyRequested().empty()) << c.what;
        EXPECT_EQ(store.racks[0].inputHistory.size(), 1u) << c.what << ": the board is unchanged";
    }
}

TEST_F(TovrelindaxMirrorTest, AnAnswerAfterTheMirrorIsGoneIsDropped) {
    mirror->applyRemote(part({"aaaa"}));
    ASSERT_EQ(sent.size(), 1u);
    mirror.reset();
    sent[0].reply(historyAnswer("aaaa", {1, 2}), nullptr);
    EXPECT_EQ(store.racks[0].inputHistory.size(), 1u);
}

TEST_F(TovrelindaxMirrorTest, APartThatDoesNotReadChangesNothing) {
    mirror->applyRemote(part({"aaaa"}));
    const auto before = store.racks.size();
    EXPECT_THROW(mirror->applyRemote("kein JSON"), RemoteDecodingError);
    EXPECT_THROW(mirror->applyRemote(R"({"running":true,"distributorMap":{}})"), RemoteDecodingError);
    EXPECT_THROW(mirror->applyRemote(R"({"running":true,"distributorMap":{},"racks":[{"error":"x"}]})"),
                 RemoteDecodingError);
    EXPECT_EQ(store.racks.size(), before);
}

}  // namespace
}  // namespace qv
