#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"

#include <QListWidget>
#include <QStackedWidget>
#include <gtest/gtest.h>

TEST(MainWindow, EverySidebarAreaOpensItsPage) {
    qv::MainWindow window;
    window.show();
    auto* sidebar = window.sidebar();
    ASSERT_EQ(sidebar->count(), window.pages()->count());
    EXPECT_EQ(sidebar->item(0)->text().toStdString(), "Übersicht");
    for (int row = 0; row < sidebar->count(); ++row) {
        sidebar->setCurrentRow(row);
        auto* page = qobject_cast<qv::NotBuiltPage*>(window.pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->message().startsWith("„" + sidebar->item(row)->text() + "“")) << row;
    }
}
