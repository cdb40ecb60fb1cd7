// The board page built offscreen: the empty state, the list of boards and the selected board's
// detail with its supply, problems, channel cards and channel sheet, and the power area's
// "Verteiler" tab opened from a board card. Boards: a full version-3 board, a short version-1
// board without a reading, one whose reading failed, one with problem states, one gone silent.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/power/PowerCards.h"
#include "Quorvantis/ui/power/PowerHub.h"
#include "Quorvantis/ui/power/PowerOverviewView.h"
#include "Quorvantis/ui/powerboards/ChannelDetail.h"
#include "Quorvantis/ui/powerboards/ChannelGrid.h"
#include "Quorvantis/ui/powerboards/ChannelTile.h"
#include "Quorvantis/ui/powerboards/InputChart.h"
#include "Quorvantis/ui/powerboards/RackDetail.h"
#include "Quorvantis/ui/powerboards/TovrelindaxView.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using State = TovrelindaxStore::RackState;
using S = Tovrelindax::Status;

QStringList shownTexts(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    for (const auto* button : root->findChildren<QPushButton*>()) out << button->text();
    for (const auto* box : root->findChildren<QCheckBox*>()) out << box->text();
    return out;
}

bool shows(const QWidget* root, const QString& text) { return shownTexts(root).contains(text); }

// A text shown with a symbol in front of it.
bool showsLine(const QWidget* root, const QString& text) {
    for (const auto& shown : shownTexts(root))
        if (shown == text || shown.endsWith(QLatin1Char(' ') + text)) return true;
    return false;
}

bool showsStart(const QWidget* root, const QString& start) {
    for (const auto& shown : shownTexts(root))
        if (shown.startsWith(start) || shown.contains(QLatin1Char(' ') + start)) return true;
    return false;
}

void tap(QWidget* widget) {
    const QPointF at(3, 3);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

Tovrelindax::Named named(S status) {
    Tovrelindax::Named n;
    n.monitoring.enabled = true;
    n.monitoring.status = status;
    return n;
}

Tovrelindax::Channel channel(std::int64_t number, double amps) {
    Tovrelindax::Channel c;
    c.number = number;
    c.name = "Kreis " + std::to_string(number);
    c.current.enabled = true;
    c.current.status = S::normal;
    c.current.value = amps;
    c.current.min = 0;
    c.current.max = 16;
    return c;
}

class BoardViews : public ::testing::Test {
protected:
    static bool clearSettings() {
        for (const char* key : {DeviceStore::defaultsKey, "power.hub", "power.unit", TovrelindaxViewRules::selectedKey})
            UserDefaults::standard().remove(key);
        TovrelindaxStore::shared().racks.clear();
        return true;
    }
    void TearDown() override {
        TovrelindaxStore::shared().racks.clear();
        UserDefaults::standard().remove(TovrelindaxViewRules::selectedKey);
    }

    State base(const std::string& mac, const std::string& name, std::int64_t version, double age) {
        State state;
        state.rack.mac = mac;
        state.rack.name = name;
        state.rack.udpVersion = version;
        state.rack.ipv4 = "10.0.0." + std::to_string(version);
        state.rack.interfaceName = "eth0";
        state.rack.lastSeen = fake.now() - fromSeconds(age);
        return state;
    }

    // Version 3: a full reading of 12 channels on one module with three connectors, a history.
    State full() {
        auto state = base("aa0000000001", "A-Rack", 3, 1);
        state.rack.location = "Bühne";
        state.rack.mccb = 1;
        state.rack.temperature = 41;
        Tovrelindax::MonitoringData data;
        for (int n = 12; n >= 1; --n) data.channels.push_back(channel(n, n * 0.5));
        Tovrelindax::OutputModule module;
        module.name = "Modul 1";
        module.number = 1;
        module.connectors = {{"X1", 1, "", {}}, {"X2", 2, "Socapex", {}}, {"X3", 3, "", {}}};
        data.modules = {module};
        data.breakers["MCCB"] = named(S::normal);
        data.inputs["L1_Current"].monitoring.value = 30;
        data.inputs["InputCapacity"].monitoring.value = 63;
        data.sourceName = "Netz A";
        state.data = data;
        for (int i = 0; i < 3; ++i) {
            state.inputHistory.push_back({fake.now() - fromSeconds(3 - i), {30, 20, 10, 2}});
            state.channelHistory[5].push_back({fake.now() - fromSeconds(3 - i), {2.5, 1}});
        }
        return state;
    }
    // Version 1: only the announcement.
    State shortBoard() {
        auto state = base("bb0000000002", "B-Rack", 1, 2);
        state.rack.currents = {12.4, 10.6, 11.6};
        state.rack.mccb = 1;
        return state;
    }
    State failed() {
        auto state = base("cc0000000003", "C-Rack", 3, 1);
        state.error = "Zeitüberschreitung";
        return state;
    }
    State troubled() {
        auto state = base("dd0000000004", "D-Rack", 3, 1);
        Tovrelindax::MonitoringData data;
        data.channels = {channel(1, 1), channel(2, 20)};
        data.channels[1].current.status = S::over;
        data.breakers["EmergencyStop"] = named(S::critical);
        state.data = data;
        return state;
    }
    State silent() { return base("ee0000000005", "E-Rack", 3, 30); }

    void fill() { TovrelindaxStore::shared().racks = {full(), shortBoard(), failed(), troubled(), silent()}; }

    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    FakeClock fake;
    ScopedClock scoped{fake};
    bool cleared = clearSettings();
};

TEST_F(BoardViews, WithoutBoardsTheEmptyStateOffersTheMonitor) {
    NetworkMonitor net("boards.test.net", {});
    TovrelindaxView view(TovrelindaxStore::shared(), &net);
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_EQ(view.list(), nullptr);
    EXPECT_TRUE(showsLine(&view, QStringLiteral("Kein Tovrelindax-Verteiler gefunden")));
    EXPECT_EQ(view.emptyText()->text(), QStringLiteral("Netzwerküberwachung starten – die Suche läuft mit ihr."));
    EXPECT_EQ(view.startButton()->text(), QStringLiteral("Überwachung starten"));
    EXPECT_TRUE(view.startButton()->isVisibleTo(&view));

    TovrelindaxView withoutMonitor(TovrelindaxStore::shared(), nullptr);
    EXPECT_FALSE(withoutMonitor.startButton()->isVisibleTo(&withoutMonitor));

    // The first board turns the page into the list at the store's next change notice.
    TovrelindaxStore::shared().racks = {shortBoard()};
    if (TovrelindaxStore::shared().onChange) TovrelindaxStore::shared().onChange();
    EXPECT_EQ(view.emptyState(), nullptr);
    ASSERT_NE(view.list(), nullptr);
    EXPECT_EQ(view.list()->count(), 1);
    TovrelindaxStore::shared().racks.clear();
    TovrelindaxStore::shared().onChange();
    EXPECT_NE(view.emptyState(), nullptr);
}

TEST_F(BoardViews, TheListShowsEveryBoardWithItsState) {
    fill();
    TovrelindaxView view(TovrelindaxStore::shared(), nullptr);
    ASSERT_NE(view.list(), nullptr);
    ASSERT_EQ(view.list()->count(), 5);
    const char* names[] = {"A-Rack", "B-Rack", "C-Rack", "D-Rack", "E-Rack"};
    const auto& racks = TovrelindaxStore::shared().racks;
    for (int i = 0; i < 5; ++i) {
        auto* row = view.list()->itemWidget(view.list()->item(i));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(shows(row, QString::fromUtf8(names[i]))) << names[i];
        auto* dot = row->findChild<QLabel*>(QStringLiteral("dot"));
        ASSERT_NE(dot, nullptr);
        const auto& state = racks[static_cast<std::size_t>(i)];
        const auto expected = i == 4 ? TovrelindaxViewTint::red
                                     : (state.problems().empty() ? TovrelindaxViewTint::green : TovrelindaxViewTint::orange);
        EXPECT_EQ(dot->property("tint").toInt(), static_cast<int>(expected)) << names[i];
        if (const auto count = TovrelindaxViewRules::problemCount(state.problems().size()))
            EXPECT_TRUE(shows(row, QString::fromStdString(*count))) << names[i];
    }
    auto* shortRow = view.list()->itemWidget(view.list()->item(1));
    EXPECT_TRUE(shows(shortRow, QStringLiteral("12 / 11 / 12 A")));
    EXPECT_TRUE(shows(shortRow, QStringLiteral("10.0.0.1")));
    EXPECT_TRUE(shows(view.list()->itemWidget(view.list()->item(0)), QStringLiteral("Bühne · 10.0.0.3")));
}

TEST_F(BoardViews, SelectionFollowsTheSettingAndTheList) {
    fill();
    TovrelindaxView view(TovrelindaxStore::shared(), nullptr);
    // Empty setting: the first row, detailed.
    ASSERT_EQ(view.list()->selectedItems().size(), 1);
    EXPECT_EQ(view.list()->row(view.list()->selectedItems().front()), 0);
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(view.detail()->state().rack.mac, "aa0000000001");

    view.list()->item(2)->setSelected(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(UserDefaults::standard().string(TovrelindaxViewRules::selectedKey), "cc0000000003");
    EXPECT_EQ(view.detail()->state().rack.mac, "cc0000000003");
    EXPECT_TRUE(view.list()->item(2)->isSelected());

    // A board that is gone: the first board detailed, no row highlighted, the setting kept.
    UserDefaults::standard().set(TovrelindaxViewRules::selectedKey, std::string("ff0000000000"));
    view.refresh();
    EXPECT_TRUE(view.list()->selectedItems().isEmpty());
    EXPECT_EQ(view.detail()->state().rack.mac, "aa0000000001");
    EXPECT_EQ(UserDefaults::standard().string(TovrelindaxViewRules::selectedKey), "ff0000000000");
}

TEST_F(BoardViews, TheFullBoardShowsSupplyAndChannelsByConnector) {
    TovrelindaxStore::shared().racks = {full()};
    TovrelindaxView view(TovrelindaxStore::shared(), nullptr);
    auto* detail = view.detail();
    ASSERT_NE(detail, nullptr);
    for (const char* text : {"A-Rack", "Bühne", "IPv4 10.0.0.3 · eth0", "FW  · MAC AA0000000001", "Hauptschalter: OK",
                             "41 °C", "Netz", "L1", "N", "30.0 A", "Spannung L-N", "Frequenz · PF", "Quelle",
                             "Netz A · 63 A", "12 Kanäle", "Σ 39.0 A", "Nur Auffällige"})
        EXPECT_TRUE(showsLine(detail, QString::fromUtf8(text))) << text;
    EXPECT_FALSE(showsStart(detail, QStringLiteral("Nicht erreichbar")));
    EXPECT_FALSE(showsStart(detail, QStringLiteral("Messwerte nicht lesbar")));
    EXPECT_FALSE(shows(detail, QStringLiteral("Ableitstrom")));  // the board reports no leakage
    auto* chart = detail->findChild<InputChart*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->showsChart());  // 3 samples × 4 values

    ASSERT_NE(detail->channelGrid(), nullptr);
    EXPECT_EQ(detail->channelGrid()->cardTitles(),
              (QStringList{QStringLiteral("Modul 1 · X1"), QStringLiteral("Modul 1 · X2 (Socapex)"),
                           QStringLiteral("Modul 1 · X3")}));
    std::vector<std::int64_t> order;
    for (auto* tile : detail->channelGrid()->tiles()) order.push_back(tile->number());
    EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(shows(detail->channelGrid(), QStringLiteral("2.50 A")));

    // Only conspicuous channels: none, so no card; the switch stays on through a redraw.
    detail->onlyProblemsSwitch()->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(detail->onlyProblems());
    EXPECT_TRUE(detail->channelGrid()->cardTitles().isEmpty());
    view.refresh();
    EXPECT_TRUE(view.detail()->onlyProblemsSwitch()->isChecked());
}

TEST_F(BoardViews, ATappedChannelOpensItsSheetUntilClosed) {
    TovrelindaxStore::shared().racks = {full()};
    TovrelindaxView view(TovrelindaxStore::shared(), nullptr);
    view.resize(1200, 900);
    view.show();
    QCoreApplication::processEvents();
    if (const char* folder = std::getenv("QV_BOARD_SNAPSHOT")) view.grab().save(QString::fromUtf8(folder) + "/boards.png");
    auto* detail = view.detail();
    ChannelTile* five = nullptr;
    for (auto* tile : detail->channelGrid()->tiles())
        if (tile->number() == 5) five = tile;
    ASSERT_NE(five, nullptr);
    tap(five);
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->selectedChannel(), 5);
    ASSERT_NE(detail->sheet(), nullptr);
    if (const char* folder = std::getenv("QV_BOARD_SNAPSHOT")) detail->sheet()->grab().save(QString::fromUtf8(folder) + "/sheet.png");
    auto* sheet = detail->sheet()->findChild<ChannelDetail*>();
    ASSERT_NE(sheet, nullptr);
    for (const char* text : {"Kanal 5 · Kreis 5", "A-Rack", "Strom", "2.50 A", "Überwachung 0.00 A … 16.00 A · normal",
                             "Fehlerstrom", "Schutzschalter", "Relais: –", "Strom – letzte 15 min", "Fehlerstrom (mA)"})
        EXPECT_TRUE(shows(sheet, QString::fromUtf8(text))) << text;

    // The sheet follows the live reading.
    auto changed = full();
    changed.data->channels[7].current.value = 7.25;  // channel 5 (listed from 12 down)
    TovrelindaxStore::shared().racks = {changed};
    view.refresh();
    ASSERT_NE(detail->sheet(), nullptr);
    EXPECT_TRUE(shows(detail->sheet(), QStringLiteral("7.25 A")));

    sheet = detail->sheet()->findChild<ChannelDetail*>();
    sheet->closeButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->selectedChannel(), std::nullopt);
    EXPECT_EQ(detail->sheet(), nullptr);

    // A channel the reading does not have: an empty sheet.
    detail->selectChannel(99);
    ASSERT_NE(detail->sheet(), nullptr);
    EXPECT_EQ(detail->sheet()->findChild<ChannelDetail*>(), nullptr);
    detail->selectChannel(std::nullopt);
    EXPECT_EQ(detail->sheet(), nullptr);
}

TEST_F(BoardViews, ShortFailedTroubledAndSilentBoards) {
    fill();
    TovrelindaxView view(TovrelindaxStore::shared(), nullptr);
    const auto open = [&](const std::string& mac) {
        UserDefaults::standard().set(TovrelindaxViewRules::selectedKey, mac);
        view.refresh();
        return view.detail();
    };
    // Version 1 without a reading: announced currents, the main switch from the announcement.
    auto* detail = open("bb0000000002");
    EXPECT_TRUE(showsLine(detail, QStringLiteral("Lade Kanäle …")));
    EXPECT_TRUE(showsLine(detail, QStringLiteral("Hauptschalter: ein")));
    EXPECT_TRUE(shows(detail, QStringLiteral("12.4 A")));
    EXPECT_TRUE(shows(detail, QStringLiteral("0.0 A")));  // the N row
    EXPECT_TRUE(shows(detail, QStringLiteral("Verlauf sammelt sich …")));
    EXPECT_EQ(detail->channelGrid(), nullptr);

    detail = open("cc0000000003");
    EXPECT_TRUE(showsLine(detail, QStringLiteral("Messwerte nicht lesbar: Zeitüberschreitung")));

    detail = open("dd0000000004");
    EXPECT_TRUE(showsLine(detail, QStringLiteral("Not-Aus: kritisch")));
    const auto problems = view.detail()->state().problems();
    EXPECT_EQ(detail->findChild<QWidget*>(QStringLiteral("problems")) != nullptr, !problems.empty());
    for (const auto& problem : problems) EXPECT_TRUE(showsLine(detail, QString::fromStdString(problem))) << problem;
    detail->onlyProblemsSwitch()->setChecked(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(detail->channelGrid()->tiles().size(), 1u);
    EXPECT_EQ(detail->channelGrid()->tiles().front()->number(), 2);

    // Silent for 30 s: red line with the time, no loading and no channels.
    detail = open("ee0000000005");
    EXPECT_TRUE(showsStart(detail, QStringLiteral("Nicht erreichbar – letzte Meldung ")));
    EXPECT_FALSE(showsLine(detail, QStringLiteral("Lade Kanäle …")));

    // The failed board a quarter minute later without news: only the red line.
    fake.advance(fromSeconds(15));
    detail = open("cc0000000003");
    EXPECT_TRUE(showsStart(detail, QStringLiteral("Nicht erreichbar – letzte Meldung ")));
    EXPECT_FALSE(showsStart(detail, QStringLiteral("Messwerte nicht lesbar")));
}

TEST_F(BoardViews, TheVerteilerTabShowsThePageAndACardOpensItsBoard) {
    DeviceStore store;
    PowerHub hub(store, nullptr, {});
    EXPECT_EQ(std::count(hub.tabs().begin(), hub.tabs().end(), "Verteiler"), 0);

    fill();
    TovrelindaxStore::shared().onChange();  // the first boards bring the tab
    EXPECT_EQ(std::count(hub.tabs().begin(), hub.tabs().end(), "Verteiler"), 1);
    auto* overview = qobject_cast<PowerOverviewView*>(hub.tabView());
    ASSERT_NE(overview, nullptr);
    CardFrame* rackCard = nullptr;
    for (auto* card : overview->cards())
        if (shows(card, QStringLiteral("C-Rack"))) rackCard = card;
    ASSERT_NE(rackCard, nullptr);
    emit rackCard->tapped();
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.currentTab(), "Verteiler");
    auto* page = qobject_cast<TovrelindaxView*>(hub.tabView());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->detail(), nullptr);
    EXPECT_EQ(page->detail()->state().rack.mac, "cc0000000003");
    EXPECT_TRUE(page->list()->item(2)->isSelected());

    hub.handleSelection(PowerHubTabs::boardSelectionID);  // again: the same page kind
    EXPECT_NE(qobject_cast<TovrelindaxView*>(hub.tabView()), nullptr);
}

}  // namespace
}  // namespace qv
