// The network overview page built offscreen on a real monitor: the note while monitoring is off,
// the tiles, the problems box, the adapter rows, plain-text names and the found nodes box.
#include "Quorvantis/ui/network/NetOverview.h"

#include "app/network/NetworkTestSupport.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/OverviewTile.h"
#include "Quorvantis/ui/network/OverviewTileGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qv::netoverview_view_test {
namespace {

using namespace std::chrono_literals;


NetDevice device(std::string name, std::string ip) {
    NetDevice d;
    d.name = std::move(name);
    d.ip = std::move(ip);
    return d;
}

std::vector<QString> labelTexts(const std::vector<QLabel*>& labels) {
    std::vector<QString> result;
    for (const auto* label : labels) result.push_back(label->text());
    return result;
}

class NetOverviewTest : public test::NetworkFixture {};

TEST_F(NetOverviewTest, StoppedAndEmpty) {
    NetworkMonitor monitor(key, test::freePorts());
    NetOverview page(monitor);
    EXPECT_FALSE(page.stoppedNote()->isHidden());
    EXPECT_EQ(page.stoppedNote()->text(), QString::fromUtf8("Überwachung ist aus – oben auf „Überwachen“ klicken."));
    EXPECT_EQ(page.stoppedNote()->property("symbol").toString(), "pause.circle");
    ASSERT_EQ(page.tiles().size(), 11u);
    struct Shown {
        const char* title;
        const char* value;
        const char* caption;
        bool dot;
    };
    const std::vector<Shown> expected = {
        {"Geräte online", "0 / 0", "", true},   {"Art-Net-Nodes", "0", "", false},
        {"DMX-Quellen", "0", "", false},        {"Universen", "0", "keine Konflikte", true},
        {"Switche", "0 / 0", "Temperatur ok", true}, {"USV", "–", "keine USV eingetragen", false},
        {"MA-Net", "0", "", false},             {"PTP-Takt", "–", "kein Takt gesehen", false},
        {"IGMP-Querier", "–", "aus", false},    {"Adressen", "0", "keine Referenz", true},
        {"Dante / NDI", "0 / 0", "", false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto* tile = page.tiles()[i];
        EXPECT_EQ(tile->title(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(tile->value(), QString::fromUtf8(expected[i].value)) << expected[i].title;
        EXPECT_EQ(tile->caption(), QString::fromUtf8(expected[i].caption)) << expected[i].title;
        EXPECT_EQ(!tile->dot()->isHidden(), expected[i].dot) << expected[i].title;
    }
    EXPECT_EQ(page.tiles()[0]->level(), StatusLevel::ok);
    EXPECT_TRUE(page.problemsBox()->isHidden());
    EXPECT_EQ(page.adapterRows().size(), 1u);  // eth0; the WLAN adapter is never chosen automatically
    EXPECT_EQ(page.adapterBox()->title(), "Adapter");
    EXPECT_TRUE(page.foundNodes()->group()->isHidden());
    ASSERT_NE(page.timecodePanel(), nullptr);
}

TEST_F(NetOverviewTest, OfflineDeviceMarkupNameAndAdapterRowsAfterRefresh) {
    NetworkMonitor monitor(key, test::freePorts());
    NetOverview page(monitor);
    auto config = monitor.config();
    const auto stage = device("<b>Bühne</b> links", "10.0.0.23");
    config.devices = {stage, device("Pult", "10.0.0.24")};
    config.interfaceLabels = {{"eth0", "Show-Netz"}};
    monitor.setConfig(config);
    DeviceState down;
    down.online = false;
    monitor.setStateForTests(stage.id, down);
    monitor.start();
    page.refresh();
    monitor.stop();

    EXPECT_TRUE(page.stoppedNote()->isHidden());
    EXPECT_EQ(page.tiles()[0]->value(), "0 / 2");
    EXPECT_EQ(page.tiles()[0]->level(), StatusLevel::bad);
    EXPECT_FALSE(page.problemsBox()->isHidden());
    EXPECT_EQ(page.problemsBox()->title(), "Probleme");
    ASSERT_EQ(page.problemLines().size(), 1u);
    const auto* line = page.problemLines()[0];
    EXPECT_EQ(line->text(), QString::fromUtf8("<b>Bühne</b> links (10.0.0.23) nicht erreichbar"));
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_EQ(line->property("symbol").toString(), "wifi.slash");

    ASSERT_EQ(page.adapterRows().size(), 1u);  // the WLAN adapter is never chosen automatically
    EXPECT_EQ(labelTexts(page.adapterRows()[0]),
              (std::vector<QString>{"Alles", "Show-Netz", QString::fromUtf8("10.0.0.5 · 10.0.0.0/24"),
                                    QString::fromUtf8("0 Nodes · 2 Geräte")}));
    EXPECT_EQ(page.adapterRows()[0][0]->property("symbol").toString(), "circle.grid.2x2");
    for (const auto* label : page.adapterRows()[0]) EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // Back to reachable: the problems box goes away on the next refresh.
    DeviceState up;
    up.online = true;
    monitor.setStateForTests(stage.id, up);
    page.refresh();
    EXPECT_TRUE(page.problemsBox()->isHidden());
    EXPECT_TRUE(page.problemLines().empty());
}

TEST_F(NetOverviewTest, ExtrasFeedTheSummaryTilesAndProblems) {
    NetworkMonitor monitor(key, test::freePorts());
    NetOverview page(monitor);
    page.setExtrasSource([] {
        NetExtrasSnapshot extras;
        const auto now = clock().now();
        extras.ptpDomains = {{2, "0", {{"c1", "G1", now - 1s}, {"c2", "G2", now - 1s}}}};
        extras.captureFailed = true;
        return extras;
    });
    EXPECT_EQ(page.tiles()[7]->value(), QString::fromUtf8("1 Domäne"));
    EXPECT_EQ(page.tiles()[7]->caption(), "1 mit mehreren Mastern");
    EXPECT_EQ(page.tiles()[7]->level(), StatusLevel::bad);
    EXPECT_EQ(page.tiles()[8]->caption(), "kein Mitschnitt (BPF)");
    ASSERT_EQ(page.problemLines().size(), 1u);
    EXPECT_EQ(page.problemLines()[0]->text(), QString::fromUtf8("PTPv2 · 0: mehrere Grandmaster (G1, G2)"));
    EXPECT_EQ(page.problemLines()[0]->property("symbol").toString(), "metronome");
}

TEST_F(NetOverviewTest, FoundNodesBoxSitsAtTheEnd) {
    NetworkMonitor monitor(key, test::freePorts());
    NetOverview page(monitor);
    ArtNodeState node;
    node.ip = "10.0.0.40";
    node.shortName = "Node 40";
    monitor.setSightingsForTests({}, {node});
    page.refresh();
    EXPECT_EQ(page.tiles()[1]->value(), "1");
    EXPECT_FALSE(page.foundNodes()->group()->isHidden());
    EXPECT_EQ(page.foundNodes()->rows().size(), 1u);
}

TEST(NetOverviewGridTest, ColumnsAreAtLeast170Wide) {
    struct Case {
        int width, columns;
    };
    for (const auto& c : std::vector<Case>{{0, 1}, {169, 1}, {349, 1}, {350, 2}, {530, 3}, {1000, 5}})
        EXPECT_EQ(OverviewTileGrid::columnsFor(c.width), c.columns) << c.width;
}

TEST(OverviewTileTest, ShowsItsValuesAsPlainText) {
    OverviewTile tile(NetOverviewTile{"<i>Titel</i>", "<b>1</b>", "number", StatusLevel::warn, "<u>c</u>"});
    EXPECT_EQ(tile.title(), "<i>Titel</i>");
    EXPECT_EQ(tile.value(), "<b>1</b>");
    EXPECT_EQ(tile.caption(), "<u>c</u>");
    EXPECT_FALSE(tile.dot()->isHidden());
    EXPECT_TRUE(tile.dot()->styleSheet().contains(OverviewTile::levelColour(StatusLevel::warn)));
    for (const auto* label : tile.findChildren<QLabel*>())
        if (label != tile.dot()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    tile.setTile({"T", "2", "number", std::nullopt, ""});
    EXPECT_TRUE(tile.dot()->isHidden());
    EXPECT_EQ(tile.caption(), "");
    EXPECT_EQ(OverviewTile::levelColour(StatusLevel::ok), "#34c759");
    EXPECT_EQ(OverviewTile::levelColour(StatusLevel::bad), "#ff3b30");
}

}  // namespace
}  // namespace qv::netoverview_view_test
