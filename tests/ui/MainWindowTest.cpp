// The main window on a real meter store: the sidebar's entries in order, the meters below "Strom",
// the page each entry opens, and the selection when the list changes.
#include "Quorvantis/ui/shell/MainWindow.h"

#include <QListWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/ui/limits/LimitsSettingsView.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceRow.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/SidebarEntries.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

Device meter(const std::string& name) {
    Device d;
    d.name = name;
    d.kind = ConnectionKind::demo;
    return d;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::standard().remove(DeviceStore::defaultsKey);
        UserDefaults::standard().remove("detailTab");
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

std::vector<std::string> titles(const std::vector<SidebarEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.title);
    return out;
}

TEST_F(MainWindowFixture, SidebarListsTheAreasWithTheMetersBelowPowerAndSettingsLast) {
    DeviceStore store;
    EXPECT_EQ(titles(SidebarEntries::of(store)),
              (std::vector<std::string>{"Übersicht", "Probleme", "Schwachstellen", "Alle Standorte", "Strom", "Licht",
                                        "Netzwerk", "Patch", "Geräte-Suche", "Einsatz & Bericht", "Showprofile",
                                        "Simulatoren", "Einstellungen"}));
    store.add(meter("Bühne links"));
    store.add(meter("FOH"));
    const auto entries = SidebarEntries::of(store);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[4].title, "Strom");
    EXPECT_EQ(entries[5].kind, SidebarEntry::Kind::meter);
    EXPECT_EQ(entries[5].title, "Bühne links");
    EXPECT_EQ(entries[5].meterID, store.devices()[0].id);
    EXPECT_EQ(entries[6].title, "FOH");
    EXPECT_EQ(entries[7].title, "Licht");
    EXPECT_EQ(entries[14].kind, SidebarEntry::Kind::settings);
    EXPECT_NE(entries[5].key(), entries[6].key());
}

TEST_F(MainWindowFixture, EachEntryOpensItsPage) {
    DeviceStore store;
    store.add(meter("Bühne links"));
    int shown = 0;
    MainWindow window(store, [&] { ++shown; });
    window.show();
    EXPECT_EQ(shown, 1);
    EXPECT_GE(window.minimumWidth(), 1200);
    EXPECT_GE(window.minimumHeight(), 680);
    ASSERT_EQ(window.sidebar()->count(), static_cast<int>(window.entries().size()));
    for (int row = 0; row < window.sidebar()->count(); ++row) {
        window.sidebar()->setCurrentRow(row);
        const auto& entry = window.entries()[static_cast<std::size_t>(row)];
        // The page left behind is out of sight at once, not only after its deferred deletion.
        int visiblePages = 0;
        for (const auto* child : window.currentPage()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) ++visiblePages;
        EXPECT_EQ(visiblePages, 1) << entry.title;
        switch (entry.kind) {
        case SidebarEntry::Kind::area: {
            auto* page = qobject_cast<NotBuiltPage*>(window.currentPage());
            ASSERT_NE(page, nullptr) << entry.title;
            EXPECT_TRUE(page->message().startsWith(QString::fromStdString("„" + entry.title + "“"))) << row;
            break;
        }
        case SidebarEntry::Kind::meter:
            EXPECT_NE(qobject_cast<DeviceDetailView*>(window.currentPage()), nullptr);
            EXPECT_NE(qobject_cast<DeviceRow*>(window.sidebar()->itemWidget(window.sidebar()->item(row))), nullptr);
            break;
        case SidebarEntry::Kind::settings: {
            auto* tabs = qobject_cast<QTabWidget*>(window.currentPage());
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->tabText(0).toStdString(), "Grenzwerte");
            EXPECT_NE(qobject_cast<LimitsSettingsView*>(tabs->widget(0)), nullptr);
            break;
        }
        }
    }
}

TEST_F(MainWindowFixture, SelectionFollowsChangesOfTheMeterList) {
    DeviceStore store;
    store.add(meter("Bühne links"));
    MainWindow window(store);
    const auto id = store.devices()[0].id;
    ASSERT_TRUE(window.select("meter:" + id));
    auto* page = window.currentPage();

    // Adding a meter keeps the open page.
    store.add(meter("FOH"));
    EXPECT_EQ(window.sidebar()->count(), 15);
    EXPECT_EQ(window.currentPage(), page);
    EXPECT_EQ(window.entries()[static_cast<std::size_t>(window.sidebar()->currentRow())].meterID, id);

    // Removing the open meter shows the power area.
    store.deleteDevice(id);
    const auto& selected = window.entries()[static_cast<std::size_t>(window.sidebar()->currentRow())];
    EXPECT_EQ(selected.title, "Strom");
    auto* area = qobject_cast<NotBuiltPage*>(window.currentPage());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->message().startsWith("„Strom“"));
}

}  // namespace
}  // namespace qv
