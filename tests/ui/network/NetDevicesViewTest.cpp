// The device table widget on a real monitor: the empty state, the rows and what their cells show,
// the row buttons (edit, delete, take over, card, history), the context menu, the double-click,
// sorting by column titles, and names from the network shown as plain text.
#include "Quorvantis/ui/network/NetDevicesView.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "app/network/NetDeviceRowsTestData.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {


NetDevice viewDevice(std::string name, std::string ip, bool monitored = true) {
    return test::rowDevice(std::move(name), std::move(ip), monitored);
}

ArtNodeState viewNode(std::string ip, std::string shortName) { return test::rowNode(std::move(ip), std::move(shortName), "", 7); }

class NetDevicesViewTest : public test::DeviceTableFixture {
protected:
    std::vector<NetDevice> edited;
    std::vector<std::optional<NetDevice>> added;
    std::unique_ptr<NetDevicesView> view;

    void TearDown() override {
        view.reset();  // before the monitor it shows
        DeviceTableFixture::TearDown();
    }
    NetDevicesView& show() {
        view = std::make_unique<NetDevicesView>(
            *net, [this](const NetDevice& d) { edited.push_back(d); },
            [this](const std::optional<NetDevice>& d) { added.push_back(d); });
        return *view;
    }
    int rowOf(const std::string& id) const {
        const auto& rows = view->rows();
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (rows[static_cast<std::size_t>(r)].id == id) return r;
        return -1;
    }
    template <class W>
    W* inCell(const std::string& id, int column, const char* name) const {
        const int row = rowOf(id);
        if (row < 0) return nullptr;
        auto* cell = view->table()->cellWidget(row, column);
        return cell ? cell->findChild<W*>(QString::fromUtf8(name)) : nullptr;
    }
    QString itemText(const std::string& id, int column) const {
        auto* item = view->table()->item(rowOf(id), column);
        return item ? item->text() : QString();
    }
};

TEST_F(NetDevicesViewTest, NothingToListShowsTheEmptyState) {
    auto& page = show();
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(page.findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("Keine Geräte"));
    EXPECT_EQ(page.findChild<QLabel*>("emptyText")->text(),
              QStringLiteral("Geräte per „+ Gerät“ eintragen (Pulte, Switche, RoboSpot …). Art-Net-Nodes erscheinen "
                             "automatisch, sobald die Überwachung läuft."));
    configure({viewDevice("Pult", "10.0.0.9")});
    page.refresh();
    EXPECT_FALSE(page.showsEmptyState());
    EXPECT_EQ(page.table()->rowCount(), 1);
}

TEST_F(NetDevicesViewTest, RowsShowDevicesAndHeardNodes) {
    auto console = viewDevice("Pult", "10.0.0.9");
    auto resting = viewDevice("Switch", "10.0.0.3", false);
    configure({console, resting});
    DeviceState state;
    state.online = true;
    state.latency = 0.0042;
    net->setStateForTests(console.id, state);
    net->setUniversesForTests({}, {viewNode("10.0.0.20", "Node A")});
    auto& page = show();
    const QStringList titles = {"", "Name", "IP", "Netz", "Version", "Antwort", "Details", ""};
    for (int c = 0; c < NetDevicesView::columnCount; ++c)
        EXPECT_EQ(page.table()->horizontalHeaderItem(c)->text(), titles[c]) << c;
    ASSERT_EQ(page.table()->rowCount(), 3);
    EXPECT_EQ(rowOf(resting.id), 0);  // by address
    EXPECT_EQ(rowOf("10.0.0.20"), 2);

    EXPECT_EQ(inCell<QPushButton>(console.id, NetDevicesView::nameColumn, "nameButton")->text(), QStringLiteral("Pult"));
    EXPECT_EQ(inCell<QPushButton>(console.id, NetDevicesView::nameColumn, "nameButton")->toolTip(),
              QStringLiteral("Gerätekarte öffnen"));
    EXPECT_EQ(itemText(console.id, NetDevicesView::responseColumn), QStringLiteral("4.2 ms"));
    EXPECT_EQ(itemText(console.id, NetDevicesView::networkColumn), QStringLiteral("Ethernet eth0 (10.0.0.0/24)"));
    EXPECT_EQ(itemText(resting.id, NetDevicesView::responseColumn), QStringLiteral("nicht überwacht"));
    EXPECT_EQ(inCell<QLabel>(console.id, NetDevicesView::statusColumn, "statusDot")->property("dotColour").value<QColor>(),
              QColor(52, 199, 89));
    EXPECT_NEAR(inCell<QLabel>(resting.id, NetDevicesView::statusColumn, "statusDot")
                    ->property("dotColour").value<QColor>().alphaF(),
                0.15, 0.01);
    ASSERT_TRUE(inCell<QToolButton>(console.id, NetDevicesView::buttonsColumn, "cardButton"));
    EXPECT_EQ(inCell<QToolButton>(console.id, NetDevicesView::buttonsColumn, "cardButton")->toolTip(),
              QStringLiteral("Gerätekarte"));
    EXPECT_EQ(inCell<QToolButton>(console.id, NetDevicesView::buttonsColumn, "historyButton")->toolTip(),
              QStringLiteral("Verlauf"));

    EXPECT_EQ(inCell<QLabel>("10.0.0.20", NetDevicesView::nameColumn, "nameLabel")->text(), QStringLiteral("Node A"));
    EXPECT_FALSE(inCell<QPushButton>("10.0.0.20", NetDevicesView::nameColumn, "nameButton"));
    EXPECT_FALSE(inCell<QToolButton>("10.0.0.20", NetDevicesView::buttonsColumn, "deleteButton"));
    EXPECT_EQ(itemText("10.0.0.20", NetDevicesView::versionColumn), QStringLiteral("FW 7"));
    EXPECT_EQ(itemText("10.0.0.20", NetDevicesView::responseColumn), QString());
}

TEST_F(NetDevicesViewTest, EditAndTakeOverHandTheDeviceToTheOwner) {
    auto console = viewDevice("Pult", "10.0.0.9");
    configure({console});
    net->setUniversesForTests({}, {viewNode("10.0.0.20", "Node A")});
    show();
    inCell<QToolButton>(console.id, NetDevicesView::buttonsColumn, "editButton")->click();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], console);
    inCell<QPushButton>("10.0.0.20", NetDevicesView::buttonsColumn, "takeOverButton")->click();
    ASSERT_EQ(added.size(), 1u);
    ASSERT_TRUE(added[0]);
    EXPECT_EQ(added[0]->name, "Node A");
    EXPECT_EQ(added[0]->ip, "10.0.0.20");
    EXPECT_EQ(added[0]->role, NetDeviceRole::node);
    EXPECT_NE(added[0]->id, console.id);
    EXPECT_EQ(net->config().devices.size(), 1u);  // adding is the owner's business
}

TEST_F(NetDevicesViewTest, TrashDeletesFromTheConfiguration) {
    auto a = viewDevice("A", "10.0.0.1");
    auto b = viewDevice("B", "10.0.0.2");
    configure({a, b});
    show();
    inCell<QToolButton>(a.id, NetDevicesView::buttonsColumn, "deleteButton")->click();
    ASSERT_EQ(net->config().devices.size(), 1u);
    EXPECT_EQ(net->config().devices[0].id, b.id);
    EXPECT_EQ(view->table()->rowCount(), 1);
    EXPECT_EQ(rowOf(a.id), -1);
    QApplication::processEvents();
}

TEST_F(NetDevicesViewTest, ContextMenuSwitchesMonitoringKeepingTheLiveState) {
    auto a = viewDevice("A", "10.0.0.1");
    auto b = viewDevice("B", "10.0.0.2", false);
    configure({a, b});
    DeviceState state;
    state.online = true;
    state.failures = 3;
    net->setStateForTests(a.id, state);
    net->setUniversesForTests({}, {viewNode("10.0.0.20", "Node A")});
    auto& page = show();
    EXPECT_FALSE(page.contextMenu({"10.0.0.20"}));
    auto menu = page.contextMenu({a.id, b.id});
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Überwachen"));
    menu->actions()[0]->trigger();
    for (const auto& device : net->config().devices) EXPECT_TRUE(device.monitored) << device.name;
    EXPECT_EQ(net->states().at(a.id).failures, 3);
    EXPECT_EQ(itemText(b.id, NetDevicesView::responseColumn), QString());  // shown anew
    menu = page.contextMenu({b.id});
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Nicht überwachen"));
}

TEST_F(NetDevicesViewTest, CardAndHistoryOpenAsSheetsAndCloseAgain) {
    auto a = viewDevice("A", "10.0.0.1");
    configure({a});
    net->setUniversesForTests({}, {viewNode("10.0.0.20", "Node A")});
    auto& page = show();
    page.activate({"10.0.0.20"});
    EXPECT_FALSE(page.openSheet());
    EXPECT_FALSE(page.cardFor());

    page.activate({a.id});
    ASSERT_TRUE(page.openSheet());
    EXPECT_EQ(page.cardFor(), a);
    EXPECT_TRUE(page.openSheet()->findChild<NotBuiltPage*>());
    page.openSheet()->reject();
    EXPECT_FALSE(page.openSheet());
    EXPECT_FALSE(page.cardFor());

    inCell<QPushButton>(a.id, NetDevicesView::nameColumn, "nameButton")->click();
    EXPECT_EQ(page.cardFor(), a);
    inCell<QToolButton>(a.id, NetDevicesView::buttonsColumn, "historyButton")->click();
    EXPECT_FALSE(page.cardFor());
    EXPECT_EQ(page.historyFor(), a);
    page.openSheet()->reject();
    EXPECT_FALSE(page.historyFor());
    QApplication::processEvents();
}

TEST_F(NetDevicesViewTest, ColumnTitlesChangeTheOrder) {
    auto zulu = viewDevice("zulu", "10.0.0.1");
    auto alpha = viewDevice("Alpha", "10.0.0.2");
    configure({zulu, alpha});
    auto& page = show();
    EXPECT_EQ(rowOf(zulu.id), 0);
    page.table()->horizontalHeader()->sectionClicked(NetDevicesView::nameColumn);
    EXPECT_EQ(rowOf(alpha.id), 0);
    EXPECT_EQ(page.table()->horizontalHeader()->sortIndicatorSection(), NetDevicesView::nameColumn);
    page.sortBy(NetDevicesView::nameColumn);
    EXPECT_EQ(rowOf(zulu.id), 0);
    EXPECT_EQ(page.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    const auto before = page.sortOrder();
    page.sortBy(NetDevicesView::detailsColumn);
    EXPECT_EQ(page.sortOrder(), before);
}

TEST_F(NetDevicesViewTest, NamesFromTheNetworkShowAsPlainText) {
    auto amp = viewDevice("Licht & Ton", "10.0.0.1");
    auto markup = viewDevice("FOH", "<b>1</b>");
    auto plain = viewDevice("FOH", "10.0.0.2");
    configure({amp, markup, plain});
    auto node = viewNode("10.0.0.20", "<b>Fett</b>");
    node.longName = "<i>lang</i>";
    node.report = "<img src=x>";
    net->setUniversesForTests({}, {node});
    show();
    EXPECT_EQ(inCell<QPushButton>(amp.id, NetDevicesView::nameColumn, "nameButton")->text(),
              QStringLiteral("Licht && Ton"));
    auto* name = inCell<QLabel>("10.0.0.20", NetDevicesView::nameColumn, "nameLabel");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Fett</b>"));
    auto* longName = inCell<QLabel>("10.0.0.20", NetDevicesView::nameColumn, "longName");
    EXPECT_EQ(longName->textFormat(), Qt::PlainText);
    for (auto* label : view->table()->cellWidget(rowOf("10.0.0.20"), NetDevicesView::detailsColumn)->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    const QString tip = inCell<QLabel>(plain.id, NetDevicesView::nameColumn, "doubledBadge")->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;1&lt;/b&gt;"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>1"))) << tip.toStdString();
    EXPECT_EQ(inCell<QLabel>(markup.id, NetDevicesView::nameColumn, "doubledBadge")->toolTip(),
              QStringLiteral("Gerätename doppelt – auch 10.0.0.2"));
}

}  // namespace
}  // namespace qv
