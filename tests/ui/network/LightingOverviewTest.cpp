// The lighting overview built offscreen on a real monitor: the note while monitoring is off, the
// five tiles, the timecode panel, the problems box with plain-text sender names, the Art-Net
// controllers handed in from outside and the found nodes box at the end.
#include "Quorvantis/ui/network/LightingOverview.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/net/UDPPacket.h"
#include "app/network/NetworkTestSupport.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/NetOverview.h"
#include "Quorvantis/ui/network/OverviewTile.h"
#include "Quorvantis/ui/network/TimecodePanel.h"

#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::lightingoverview_view_test {
namespace {

using namespace std::chrono_literals;

SourceState sender(std::string name, std::string ip, std::optional<int> priority, Clock::Duration ago) {
    SourceState s;
    s.id = name + ip;
    s.name = std::move(name);
    s.ip = std::move(ip);
    s.priority = priority;
    s.lastSeen = clock().now() - ago;
    return s;
}

UniverseState universe(NetProtocol proto, int number, std::vector<SourceState> sources) {
    UniverseState u;
    u.key = {proto, number};
    u.sources = std::move(sources);
    u.builtAt = clock().now();
    return u;
}

class LightingOverviewTest : public test::NetworkFixture {};

TEST_F(LightingOverviewTest, StoppedAndNothingSeen) {
    NetworkMonitor monitor(key, test::freePorts());
    LightingOverview page(monitor);
    EXPECT_FALSE(page.stoppedNote()->isHidden());
    EXPECT_EQ(page.stoppedNote()->text(), QString::fromUtf8("Überwachung ist aus – oben auf „Überwachen“ klicken."));
    EXPECT_EQ(page.stoppedNote()->property("symbol").toString(), "pause.circle");
    struct Shown {
        const char* title;
        const char* value;
        const char* caption;
        std::optional<StatusLevel> dot;
    };
    const std::vector<Shown> expected = {
        {"Art-Net", "0", "Universen · 0 Nodes", std::nullopt},
        {"sACN", "0", "Universen · 0 Quellen", std::nullopt},
        {"DMX-Quellen", "0", "", std::nullopt},
        {"Konflikte", "0", "alle Universen mit Daten", StatusLevel::ok},
        {"MA-Net", "0", "", std::nullopt},
    };
    ASSERT_EQ(page.tiles().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto* tile = page.tiles()[i];
        EXPECT_EQ(tile->title(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(tile->value(), QString::fromUtf8(expected[i].value)) << expected[i].title;
        EXPECT_EQ(tile->caption(), QString::fromUtf8(expected[i].caption)) << expected[i].title;
        EXPECT_EQ(tile->level(), expected[i].dot) << expected[i].title;
        EXPECT_EQ(!tile->dot()->isHidden(), expected[i].dot.has_value()) << expected[i].title;
    }
    ASSERT_NE(page.timecodePanel(), nullptr);
    EXPECT_EQ(page.timecodePanel()->title(), "Timecode");
    EXPECT_EQ(page.timecodePanel()->property("symbol").toString(), "clock");
    EXPECT_EQ(page.timecodePanel()->note()->text(), "Kein Art-Net-Timecode empfangen.");
    EXPECT_TRUE(page.problemsBox()->isHidden());
    EXPECT_TRUE(page.foundNodes()->group()->isHidden());
}

TEST_F(LightingOverviewTest, ConflictAndSilentUniverseListedWithPlainTextNames) {
    NetworkMonitor monitor(key, test::freePorts());
    LightingOverview page(monitor);
    monitor.setUniversesForTests({universe(NetProtocol::artnet, 1, {sender("<b>Pult</b>", "10.0.0.1", std::nullopt, 1s),
                                                                    sender("Backup", "10.0.0.2", std::nullopt, 1s)}),
                                  universe(NetProtocol::sacn, 3, {sender("Alt", "10.0.0.3", 100, 10s)})},
                                 {});
    page.refresh();

    EXPECT_EQ(page.tiles()[0]->value(), "1");
    EXPECT_EQ(page.tiles()[0]->level(), StatusLevel::bad);
    EXPECT_EQ(page.tiles()[3]->value(), "1");
    EXPECT_EQ(page.tiles()[3]->caption(), "1 ohne Daten");
    EXPECT_FALSE(page.problemsBox()->isHidden());
    EXPECT_EQ(page.problemsBox()->title(), "Probleme");
    ASSERT_EQ(page.problemLines().size(), 2u);
    EXPECT_EQ(page.problemLines()[0]->text(), QString::fromUtf8("Art-Net 1 (0:0:1): <b>Pult</b> [–] ↔ Backup [–]"));
    EXPECT_EQ(page.problemLines()[0]->property("symbol").toString(), "exclamationmark.2");
    EXPECT_EQ(page.problemLines()[1]->text(), QString::fromUtf8("sACN 3: keine Daten mehr"));
    EXPECT_EQ(page.problemLines()[1]->property("symbol").toString(), "waveform.slash");
    for (const auto* line : page.problemLines()) EXPECT_EQ(line->textFormat(), Qt::PlainText);

    // Once the universes are gone, so is the box, at the next refresh.
    monitor.setUniversesForTests({}, {});
    page.refresh();
    EXPECT_TRUE(page.problemsBox()->isHidden());
    EXPECT_TRUE(page.problemLines().empty());
}

TEST_F(LightingOverviewTest, ControllersOfTheMonitorAndFoundNodes) {
    NetworkMonitor monitor(key, test::freePorts());
    LightingOverview page(monitor);
    EXPECT_EQ(page.tiles()[2]->caption(), "");
    UDPPacket poll;
    poll.data = ArtNet::pollPacket();
    poll.sourceIP = "10.0.0.9";
    poll.sourcePort = 6454;
    poll.interfaceIndex = 9002;
    poll.time = clock().now();
    monitor.accumulator().handleArtNet(poll);
    page.refresh();
    EXPECT_EQ(page.tiles()[2]->caption(), "1 Art-Net-Pult(e)");

    ArtNodeState node;
    node.ip = "10.0.0.40";
    node.shortName = "Node 40";
    monitor.setSightingsForTests({}, {node});
    page.refresh();
    EXPECT_EQ(page.tiles()[0]->caption(), QString::fromUtf8("Universen · 1 Nodes"));
    EXPECT_FALSE(page.foundNodes()->group()->isHidden());
    EXPECT_EQ(page.foundNodes()->rows().size(), 1u);
}

TEST_F(LightingOverviewTest, TheNetworkOverviewSharesTheTimecodePanel) {
    NetworkMonitor monitor(key, test::freePorts());
    NetOverview page(monitor);
    const auto* panel = qobject_cast<TimecodePanel*>(page.timecodePanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->note()->text(), "Kein Art-Net-Timecode empfangen.");
}

}  // namespace
}  // namespace qv::lightingoverview_view_test
