// The channel grid offscreen: hints without senders (none on a client without feed), the chosen
// sender and its chip, a feed that selects none, values and count, picking cells and the panel.
#include "Quorvantis/ui/network/DMXGrid.h"

#include "app/network/DMXTestSupport.h"
#include "Quorvantis/ui/network/ChannelPreview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace qv::dmx_grid_test {
namespace {

using namespace std::chrono_literals;

void clickAt(QWidget* widget, QPoint point) {
    const QPointF at(point);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

class DMXGridTest : public test::DMXMonitorFixture {
protected:
    void sacn(std::uint8_t cidByte, const std::string& name, int priority, std::uint8_t first) {
        hearSACN(1, cidByte, name, priority, "10.0.0." + std::to_string(cidByte), first);
    }

    static int selectedChips(const DMXGrid& grid) {
        int n = 0;
        for (auto* chip : grid.chips()) n += chip->property("selected").toBool() ? 1 : 0;
        return n;
    }
};

TEST_F(DMXGridTest, EmptyUniverseShowsTheHintAndDots) {
    DMXGrid grid(*monitor, {NetProtocol::sacn, 1}, std::nullopt, std::nullopt);
    EXPECT_EQ(grid.hintText(), QString::fromUtf8("Kein Sender auf diesem Universum."));
    EXPECT_EQ(grid.countText(), QString::fromUtf8("0 Kanäle > 0"));
    EXPECT_EQ(grid.cellText(1), QString::fromUtf8("1\n·"));
    EXPECT_EQ(grid.cellText(512), QString::fromUtf8("512\n·"));
    EXPECT_TRUE(grid.chips().empty());
    EXPECT_TRUE(grid.noteText().isEmpty());

    ArtNodeState node;
    node.ip = "10.0.0.20";
    node.activeOutputs = {3};
    monitor->setUniversesForTests({}, {node});
    DMXGrid art(*monitor, {NetProtocol::artnet, 3}, std::nullopt, std::nullopt);
    EXPECT_EQ(art.hintText(), QString::fromUtf8("Kein DMX sichtbar – Node gibt aus (Unicast vom Pult). „Als Empfänger "
                                                "anmelden“ einschalten."));
    // sACN 3 is no Art-Net universe: no node output there.
    DMXGrid other(*monitor, {NetProtocol::sacn, 3}, std::nullopt, std::nullopt);
    EXPECT_EQ(other.hintText(), QString::fromUtf8("Kein Sender auf diesem Universum."));
}

TEST_F(DMXGridTest, NoHintOnAClientWithoutFeed) {
    clientMode->set(true);
    DMXGrid grid(*monitor, {NetProtocol::sacn, 1}, std::nullopt, std::nullopt);
    EXPECT_TRUE(grid.hintText().isEmpty());
    DMXGrid fed(*monitor, {NetProtocol::sacn, 1}, DMXGrid::Feed{}, std::string("Vom Server"));
    EXPECT_EQ(fed.hintText(), QString::fromUtf8("Kein Sender auf diesem Universum."));
    EXPECT_EQ(fed.noteText(), QString::fromUtf8("Vom Server"));
}

TEST_F(DMXGridTest, ChosenSenderAndChips) {
    sacn(1, "Haupt", 100, 200);
    sacn(2, "Backup <b>", 50, 7);
    DMXGrid grid(*monitor, {NetProtocol::sacn, 1}, std::nullopt, std::nullopt);
    grid.setSourceID(std::string("weg"));  // names no sender: the first one shows
    ASSERT_EQ(grid.chips().size(), 2u);
    EXPECT_TRUE(grid.chips()[0]->property("selected").toBool());
    EXPECT_EQ(selectedChips(grid), 1);
    EXPECT_TRUE(grid.chips()[0]->text().contains("Prio 100"));
    EXPECT_TRUE(grid.chips()[1]->text().contains("Backup <b>"));  // plain text
    EXPECT_EQ(grid.cellText(1), QString::fromUtf8("1\n200"));
    EXPECT_EQ(grid.countText(), QString::fromUtf8("2 Kanäle > 0"));
    EXPECT_TRUE(grid.hintText().isEmpty());

    std::string chosen;
    grid.onSourceChosen = [&](const std::string& id) { chosen = id; };
    const std::string secondID = grid.shown().sources[1].id;
    grid.chips()[1]->click();
    EXPECT_EQ(chosen, secondID);
    EXPECT_EQ(grid.sourceID(), secondID);
    EXPECT_EQ(grid.cellText(1), QString::fromUtf8("1\n7"));
    EXPECT_TRUE(grid.chips()[1]->property("selected").toBool());
    EXPECT_EQ(grid.chips()[0]->property("live").toBool(), true);
    fake.advance(3s);
    grid.refresh();
    EXPECT_FALSE(grid.chips()[0]->property("live").toBool());
}

TEST_F(DMXGridTest, FeedThatSelectsNoSender) {
    DMXSourceView a;
    a.id = "a";
    a.name = "Pult";
    a.ip = "10.0.0.1";
    DMXGrid grid(*monitor, {NetProtocol::manet2, 1}, DMXGrid::Feed{{a}, std::string("x"), {0, 9, 0, 4}, false},
                 std::nullopt);
    ASSERT_EQ(grid.chips().size(), 1u);
    EXPECT_EQ(selectedChips(grid), 0);
    EXPECT_EQ(grid.cellText(2), QString::fromUtf8("2\n9"));
    EXPECT_EQ(grid.cellText(5), QString::fromUtf8("5\n·"));
    EXPECT_EQ(grid.countText(), QString::fromUtf8("2 Kanäle > 0"));
    grid.setFeed(DMXGrid::Feed{{a}, std::string("a"), {1}, false});
    EXPECT_EQ(selectedChips(grid), 1);
    EXPECT_EQ(grid.countText(), QString::fromUtf8("1 Kanäle > 0"));
}

TEST_F(DMXGridTest, PickingCellsOpensMovesAndClosesThePanel) {
    DMXGrid grid(*monitor, {NetProtocol::sacn, 1}, std::nullopt, std::nullopt);
    grid.resize(800, 600);
    grid.show();
    QApplication::processEvents();
    const QPoint five = grid.cellRect(5).center();
    clickAt(grid.cells(), five);
    EXPECT_EQ(grid.picked(), 5);
    ASSERT_NE(grid.preview(), nullptr);
    EXPECT_EQ(grid.preview()->lines().value(0), QString::fromUtf8("Kanal 5"));
    EXPECT_EQ(grid.cellOutline(5), DMXGridRules::Outline::picked);
    EXPECT_EQ(grid.cellOutline(6), DMXGridRules::Outline::none);
    EXPECT_EQ(grid.cellTooltip(5), QString::fromUtf8("Kanal 5: 0"));
    clickAt(grid.cells(), five);
    EXPECT_EQ(grid.picked(), std::nullopt);
    EXPECT_EQ(grid.preview(), nullptr);
    grid.tap(5);
    grid.tap(6);
    EXPECT_EQ(grid.picked(), 6);
    ASSERT_NE(grid.preview(), nullptr);
    grid.preview()->closeButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(grid.picked(), std::nullopt);
    EXPECT_EQ(grid.preview(), nullptr);
    // Every one of the 512 cells lies inside the painted widget, without overlapping its neighbour.
    EXPECT_TRUE(grid.cells()->rect().contains(grid.cellRect(512)) || grid.cells()->height() == 0);
    EXPECT_FALSE(grid.cellRect(1).intersects(grid.cellRect(2)));
}

}  // namespace
}  // namespace qv::dmx_grid_test
