// Live refreshes never close what the user has open: the main window's page waits while a menu
// (the connector menu), a combo box's list or a text field of the page is open and is redrawn once
// it has closed; a sub-meter tile keeps its open menu's entries until the menu has closed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Quorvantis/base/ModernPage.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/ui/meters/SubMeterTile.h"
#include "Quorvantis/ui/meters/SubMeterTileRules.h"
#include "Quorvantis/ui/power/ConnectorViews.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/OpenInteraction.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

Device demoMeter(const std::string& name) {
    Device d;
    d.name = name;
    d.kind = ConnectionKind::demo;
    d.autoConnect = false;
    return d;
}

// One turn of Qt's loop, with the deletions a real turn would make.
void turn() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(10ms);
}

// The connector menus of the page's cards as shown (cards that a redraw took away are hidden).
std::vector<ConnectorMenu*> shownConnectorMenus(const QWidget* window) {
    std::vector<ConnectorMenu*> out;
    for (auto* menu : window->findChildren<ConnectorMenu*>())
        if (menu->isVisibleTo(window)) out.push_back(menu);
    return out;
}

class OpenInteraction : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {DeviceStore::defaultsKey, "power.unit", PowerHubTabs::settingKey})
            UserDefaults::standard().remove(key);
        ConnectorStore::shared().setEntries({});
    }
    void TearDown() override { UserDefaults::standard().remove(PowerHubTabs::settingKey); }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

TEST_F(OpenInteraction, ThePageWaitsForAnOpenMenuPopupOrFieldAndIsRedrawnAfterwards) {
    // What the user opens on the page "Anschlüsse", and how it closes again.
    struct Case {
        const char* name;
        std::function<std::function<void()>(QWidget* page, ConnectorMenu* connector)> open;
        bool menuStaysOpen;  // the connector menu itself is what is open
    };
    const std::vector<Case> cases = {
        {"Anschluss-Menü",
         [](QWidget*, ConnectorMenu* connector) {
             connector->menu()->popup(connector->button()->mapToGlobal(QPoint(0, connector->button()->height())));
             return std::function<void()>([connector] { connector->menu()->hide(); });
         },
         true},
        {"Auswahlliste",
         [](QWidget* page, ConnectorMenu*) {
             auto* box = new QComboBox(page);
             box->addItems({QStringLiteral("CEE 32 A"), QStringLiteral("CEE 63 A")});
             box->show();
             box->showPopup();
             return std::function<void()>([box] { box->hidePopup(); });
         },
         false},
        {"Textfeld",
         [](QWidget* page, ConnectorMenu*) {
             auto* field = new QLineEdit(page);
             field->show();
             QApplication::setActiveWindow(page->window());
             field->setFocus();
             return std::function<void()>([field] { field->clearFocus(); });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().remove(DeviceStore::defaultsKey);
        UserDefaults::standard().set(PowerHubTabs::settingKey, std::string("Anschl\u00FCsse"));
        DeviceStore store;
        store.add(demoMeter("Bühne links"));
        MainWindow window(store);
        window.show();
        window.go(ModernPage(ModernPage::Case::power));
        auto* page = window.currentPage();
        ASSERT_EQ(shownConnectorMenus(&window).size(), 1u);
        QPointer<ConnectorMenu> connector = shownConnectorMenus(&window).front();
        std::vector<QPointer<QAction>> actions;
        for (auto* action : connector->menu()->actions()) actions.emplace_back(action);

        const auto close = c.open(page, connector);
        ASSERT_TRUE(interactionOpen(page));
        if (c.menuStaysOpen) ASSERT_TRUE(connector->menu()->isVisible());
        // Live changes arrive while it is open: a second meter, and several redraws.
        store.add(demoMeter("FOH"));
        for (int i = 0; i < 5; ++i) {
            window.refreshNow();
            turn();
        }
        ASSERT_FALSE(connector.isNull());
        EXPECT_TRUE(connector->isVisibleTo(&window));
        if (c.menuStaysOpen) EXPECT_TRUE(connector->menu()->isVisible());
        for (const auto& action : actions) EXPECT_FALSE(action.isNull());
        EXPECT_EQ(shownConnectorMenus(&window).size(), 1u);

        // Closed: the pending change is drawn without another live change.
        close();
        EXPECT_FALSE(interactionOpen(page));
        EXPECT_TRUE(qvtest::waitRunning([&] { return shownConnectorMenus(&window).size() == 2u; }, 5s, turn));
        window.close();
    }
}

TEST_F(OpenInteraction, ASubMeterTileKeepsItsOpenMenuUntilItCloses) {
    SubMeterTile tile([](submetertile::Action) {});
    tile.show();
    SubMeter meter;
    meter.name = "Catering";
    submetertile::Figures stopped;
    tile.present(meter, stopped);
    auto* menu = tile.menuButton()->menu();
    auto titles = [&] {
        QStringList out;
        for (auto* action : menu->actions())
            if (!action->isSeparator()) out << action->text();
        return out;
    };
    ASSERT_FALSE(titles().contains(QStringLiteral("Stoppen")));
    std::vector<QPointer<QAction>> actions;
    for (auto* action : menu->actions()) actions.emplace_back(action);

    menu->popup(tile.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(menu->isVisible());
    submetertile::Figures running;
    running.running = true;
    for (int i = 0; i < 3; ++i) {
        tile.present(meter, running);
        turn();
    }
    EXPECT_TRUE(menu->isVisible());
    for (const auto& action : actions) {
        ASSERT_FALSE(action.isNull());
        EXPECT_TRUE(menu->actions().contains(action.data()));
    }
    EXPECT_FALSE(titles().contains(QStringLiteral("Stoppen")));

    // The next figures after it has closed bring "Stoppen".
    menu->hide();
    tile.present(meter, running);
    EXPECT_TRUE(titles().contains(QStringLiteral("Stoppen")));
}

}  // namespace
}  // namespace qv
