// The client's universe grid on screen with a scripted server: the loading note, the values of an
// answer, a failure in the note line, the pause in the background, a server that cannot answer,
// and the chosen sender going into the next request.
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/dmx/RemoteDMXLoop.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "Quorvantis/ui/network/DMXGrid.h"
#include "Quorvantis/ui/network/RemoteDMXGrid.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "app/dmx/ScriptedDMXServer.h"

namespace qv {
namespace {

class RemoteDMXGridTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue queue;
    ScopedMainQueue useQueue{queue};
    NetworkMonitor net{"remotedmxgrid.test.net", {}, false};
    ScriptedDMXServer scripted;
    std::vector<ScriptedDMXServer::Request>& requests = scripted.requests;

    RemoteDMXLoop::Server server() { return scripted.server(); }
    static DMXRemote::Reply reply(const std::string& chosen) {
        std::vector<std::uint8_t> data(512, 0);
        data[0] = 255;
        data[9] = 1;
        return {"sACN 1",
                {{"a", "<b>Pult</b>", "10.0.0.1", 100, true}, {"b", "Backup", "10.0.0.2", std::nullopt, false}},
                chosen,
                data,
                false};
    }
    void answer(DMXRemote::Result result) { scripted.answer(std::move(result)); }
    // The grid shows both senders, `chosen` as the selected one, and the two channels above zero.
    static void expectShown(const RemoteDMXGrid& grid, const std::string& chosen) {
        const auto& shown = grid.grid()->shown();
        ASSERT_EQ(shown.sources.size(), 2u);
        ASSERT_TRUE(shown.selected.has_value());
        EXPECT_EQ(shown.sources[*shown.selected].name, chosen);
        EXPECT_EQ(grid.grid()->countText(), QString::fromUtf8("2 Kanäle > 0"));
        ASSERT_EQ(grid.grid()->chips().size(), 2u);
    }
};

TEST_F(RemoteDMXGridTest, ShowsLoadingThenValuesThenFailureInTheNoteLine) {
    RemoteDMXGrid grid(net, {NetProtocol::sacn, 1}, server());
    grid.show();
    grid.applyApplicationState(Qt::ApplicationActive);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].key, "sACN:1");
    EXPECT_TRUE(grid.noteVisible());
    EXPECT_EQ(grid.noteText(), QString::fromUtf8("Hole die Werte vom Server …"));

    answer(reply("a"));
    EXPECT_FALSE(grid.noteVisible());
    expectShown(grid, "<b>Pult</b>");

    queue.advance(std::chrono::milliseconds(220));
    ASSERT_EQ(requests.size(), 2u);
    answer(DMXRemote::Failure{"Universum unbekannt"});
    EXPECT_TRUE(grid.noteVisible());
    EXPECT_EQ(grid.noteText(), QString::fromUtf8("Server: Universum unbekannt"));
    expectShown(grid, "<b>Pult</b>");  // the last values stay
}

TEST_F(RemoteDMXGridTest, ChosenSenderGoesIntoTheNextRequest) {
    RemoteDMXGrid grid(net, {NetProtocol::sacn, 1}, server());
    grid.show();
    grid.applyApplicationState(Qt::ApplicationActive);
    answer(reply("a"));
    grid.setSourceID(std::string("b"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].source, std::optional<std::string>("b"));
    answer(reply("b"));
    expectShown(grid, "Backup");
}

TEST_F(RemoteDMXGridTest, BackgroundPausesAndForegroundResumes) {
    RemoteDMXGrid grid(net, {NetProtocol::sacn, 1}, server());
    grid.show();
    grid.applyApplicationState(Qt::ApplicationActive);
    answer(reply("a"));
    grid.applyApplicationState(Qt::ApplicationInactive);
    EXPECT_EQ(grid.noteText(), QString::fromUtf8("Pausiert – Quorvantis ist im Hintergrund"));
    queue.advance(std::chrono::seconds(5));
    EXPECT_EQ(requests.size(), 1u);
    grid.applyApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(RemoteDMXGridTest, HiddenGridStopsAsking) {
    RemoteDMXGrid grid(net, {NetProtocol::sacn, 1}, server());
    grid.show();
    grid.applyApplicationState(Qt::ApplicationActive);
    answer(reply("a"));
    grid.hide();
    queue.advance(std::chrono::seconds(5));
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(RemoteDMXGridTest, ServerThatCannotAnswerIsNotAsked) {
    scripted.offers = false;
    RemoteDMXGrid grid(net, {NetProtocol::artnet, 0}, server());
    grid.show();
    grid.applyApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(grid.noteText(), QString::fromUtf8("Server kann das noch nicht (Update nötig)"));
}

TEST(RemoteDMXGridState, OnlyTheActiveStateCountsAsForeground) {
    const struct {
        Qt::ApplicationState state;
        bool active;
    } cases[] = {{Qt::ApplicationActive, true},
                 {Qt::ApplicationInactive, false},
                 {Qt::ApplicationHidden, false},
                 {Qt::ApplicationSuspended, false}};
    for (const auto& c : cases) EXPECT_EQ(RemoteDMXGrid::isActive(c.state), c.active);
}

}  // namespace
}  // namespace qv
