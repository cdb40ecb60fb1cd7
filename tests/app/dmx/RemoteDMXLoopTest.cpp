// The polling of a client's universe grid, in virtual time with a scripted server: when it asks,
// what it keeps and shows after answers and failures, how long it waits, and that it stops in the
// background, off screen and for a server that cannot answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/dmx/RemoteDMXLoop.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "app/dmx/ScriptedDMXServer.h"

namespace qv {
namespace {

using std::chrono::milliseconds;

DMXRemote::Reply replyOf(const std::string& source, std::uint8_t level) {
    return {"sACN 1", {{source, "Pult " + source, "10.0.0.1", 100, true}}, source, std::vector<std::uint8_t>(512, level), false};
}

class RemoteDMXLoopTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue queue;
    ScopedMainQueue useQueue{queue};
    ScriptedDMXServer scripted;
    RemoteDMXLoop loop{UniverseKey{NetProtocol::sacn, 1}, scripted.server()};

    std::optional<std::string> shownNote() const { return loop.view(fake.now()).note; }
};

TEST_F(RemoteDMXLoopTest, FirstShowAsksAndShowsLoadingNoteUntilTheAnswer) {
    EXPECT_TRUE(scripted.requests.empty()) << "nothing is asked before the view is on screen";
    loop.show(true);
    ASSERT_EQ(scripted.requests.size(), 1u);
    EXPECT_EQ(scripted.requests[0].key, "sACN:1");
    EXPECT_EQ(scripted.requests[0].source, std::nullopt);
    EXPECT_EQ(loop.view(fake.now()), (RemoteDMXLoop::View{std::nullopt, RemoteDMXLoop::loadingNote}));

    scripted.answer(replyOf("a", 9));
    const auto shown = loop.view(fake.now());
    ASSERT_TRUE(shown.feed);
    EXPECT_EQ(shown.feed->selected, std::optional<std::string>("a"));
    EXPECT_EQ(shown.feed->data[0], 9);
    EXPECT_EQ(shown.feed->sources[0].lastSeen, fake.now());
    EXPECT_EQ(shown.note, std::nullopt);
}

TEST_F(RemoteDMXLoopTest, WaitsAfterAnswersAndFailuresAndKeepsOneRequestAtATime) {
    loop.show(true);
    scripted.answer(replyOf("a", 1));
    queue.advance(milliseconds(219));
    EXPECT_EQ(scripted.requests.size(), 1u) << "too early after an answer";
    queue.advance(milliseconds(1));
    ASSERT_EQ(scripted.requests.size(), 2u);
    queue.advance(std::chrono::seconds(5));
    EXPECT_EQ(scripted.requests.size(), 2u) << "no second request while one is open";

    scripted.answer(DMXRemote::Failure{"Universum unbekannt"});
    EXPECT_EQ(shownNote(), std::optional<std::string>("Server: Universum unbekannt"));
    ASSERT_TRUE(loop.view(fake.now()).feed) << "the last values stay";
    EXPECT_EQ(loop.view(fake.now()).feed->data[0], 1);
    queue.advance(milliseconds(999));
    EXPECT_EQ(scripted.requests.size(), 2u) << "too early after a failure";
    queue.advance(milliseconds(1));
    ASSERT_EQ(scripted.requests.size(), 3u);

    scripted.answer(replyOf("a", 2));
    EXPECT_EQ(shownNote(), std::nullopt) << "a good answer clears the failure";
}

TEST_F(RemoteDMXLoopTest, ChangesOfUniverseOrSenderRestartAndDropStaleAnswers) {
    loop.show(true);
    scripted.answer(replyOf("a", 1));
    queue.advance(milliseconds(220));
    ASSERT_EQ(scripted.requests.size(), 2u);

    loop.setSourceID(std::string("b"));
    ASSERT_EQ(scripted.requests.size(), 3u) << "another sender asks at once";
    EXPECT_EQ(scripted.requests[2].source, std::optional<std::string>("b"));
    scripted.requests[1].done(replyOf("a", 99));  // the answer of the cancelled task
    EXPECT_EQ(loop.reply()->data[0], 1) << "a stale answer is dropped";

    loop.setKey({NetProtocol::artnet, 4});
    ASSERT_EQ(scripted.requests.size(), 4u);
    EXPECT_EQ(scripted.requests[3].key, "Art-Net:4");
    EXPECT_EQ(loop.view(fake.now()), (RemoteDMXLoop::View{std::nullopt, RemoteDMXLoop::loadingNote}))
        << "the old universe's values are not shown for the new one";

    // A failure for the new universe claims it: the note shows, the old values come back under it.
    scripted.answer(DMXRemote::Failure{"Server nicht erreichbar (x)"});
    EXPECT_EQ(loop.replyKey(), "Art-Net:4");
    EXPECT_EQ(shownNote(), std::optional<std::string>("Server: Server nicht erreichbar (x)"));
    EXPECT_TRUE(loop.view(fake.now()).feed);
}

TEST_F(RemoteDMXLoopTest, TaskIdentifierNamesUniverseSenderAndPause) {
    const struct {
        UniverseKey key;
        std::optional<std::string> source;
        bool active;
        const char* identifier;
    } cases[] = {
        {{NetProtocol::sacn, 1}, std::nullopt, true, "sACN:1|"},
        {{NetProtocol::artnet, 0}, std::string("10.0.0.2"), true, "Art-Net:0|10.0.0.2"},
        {{NetProtocol::manet2, 3}, std::nullopt, false, "MA-Net2:3||pause"},
    };
    for (const auto& c : cases) {
        RemoteDMXLoop other(c.key, scripted.server());
        other.setSourceID(c.source);
        other.setAppActive(c.active);
        EXPECT_EQ(other.taskIdentifier(), c.identifier);
    }
    EXPECT_TRUE(scripted.requests.empty()) << "a loop that is not shown never asks";
}

TEST_F(RemoteDMXLoopTest, BackgroundPausesAndForegroundResumes) {
    loop.show(true);
    scripted.answer(replyOf("a", 5));
    loop.setAppActive(false);
    EXPECT_EQ(shownNote(), std::optional<std::string>(RemoteDMXLoop::pausedNote));
    EXPECT_EQ(loop.view(fake.now()).feed->data[0], 5) << "the last values stay on screen";
    queue.advance(std::chrono::seconds(10));
    EXPECT_EQ(scripted.requests.size(), 1u) << "no request in the background";

    loop.setAppActive(true);
    ASSERT_EQ(scripted.requests.size(), 2u);
    EXPECT_EQ(shownNote(), std::optional<std::string>(RemoteDMXLoop::pausedNote)) << "until the next answer";
    scripted.answer(replyOf("a", 6));
    EXPECT_EQ(shownNote(), std::nullopt);
}

TEST_F(RemoteDMXLoopTest, ShownInTheBackgroundBeforeAnyAnswerKeepsTheLoadingNote) {
    loop.show(false);
    EXPECT_TRUE(scripted.requests.empty());
    EXPECT_EQ(shownNote(), std::optional<std::string>(RemoteDMXLoop::loadingNote));
    loop.hide();
    loop.show(std::nullopt);  // no known state counts as active
    EXPECT_EQ(scripted.requests.size(), 1u);
}

TEST_F(RemoteDMXLoopTest, ServerWithoutTheAnswerIsNeverAsked) {
    scripted.offers = false;
    loop.show(true);
    queue.advance(std::chrono::seconds(10));
    EXPECT_TRUE(scripted.requests.empty());
    EXPECT_EQ(loop.view(fake.now()), (RemoteDMXLoop::View{std::nullopt, RemoteDMXLoop::updateNote}));
}

TEST_F(RemoteDMXLoopTest, HiddenOrDestroyedLoopStoresNothingMore) {
    int changes = 0;
    loop.changed = [&] { ++changes; };
    loop.show(true);
    loop.hide();
    scripted.answer(replyOf("a", 1));
    EXPECT_FALSE(loop.reply());
    EXPECT_EQ(changes, 0);
    queue.advance(std::chrono::seconds(5));
    EXPECT_EQ(scripted.requests.size(), 1u);

    std::function<void(DMXRemote::Result)> late;
    {
        RemoteDMXLoop shortLived({NetProtocol::sacn, 2}, scripted.server());
        shortLived.show(true);
        late = std::move(scripted.requests.back().done);
        late(replyOf("a", 1));  // schedules the next request
    }
    queue.advance(std::chrono::seconds(5));  // the pending wait of the gone loop does nothing
    EXPECT_EQ(scripted.requests.size(), 2u);
}

TEST_F(RemoteDMXLoopTest, AnAnswerGivenAtOnceIsHandledLikeALateOne) {
    RemoteDMXLoop::Server immediate{[](const UniverseKey&, const std::optional<std::string>&,
                                       std::function<void(DMXRemote::Result)> done) {
                                        done(DMXRemote::Failure{"Keine Server-Adresse eingetragen"});
                                    },
                                    [] { return true; }};
    int asked = 0;
    auto counting = immediate;
    counting.fetch = [&, inner = immediate.fetch](const UniverseKey& k, const std::optional<std::string>& s,
                                                   std::function<void(DMXRemote::Result)> d) {
        ++asked;
        inner(k, s, std::move(d));
    };
    RemoteDMXLoop quick({NetProtocol::sacn, 1}, counting);
    quick.show(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quick.note(), std::optional<std::string>("Server: Keine Server-Adresse eingetragen"));
    queue.advance(std::chrono::seconds(3));
    EXPECT_EQ(asked, 4) << "one request per second after failures";
}

}  // namespace
}  // namespace qv
