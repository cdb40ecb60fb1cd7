// The distribution tree built offscreen from a small plan: rows in tree order with their arrows,
// the hint on names only entered on fixtures and its button, and a child added from a row's menu.
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/ui/power/DistroTreeView.h"

namespace qv {
namespace {

QStringList distroTreeTexts(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisibleTo(root)) out << label->text();
    return out;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TEST(DistroTreeView, RowsHintAndMenus) {
    Distro feed;
    feed.name = "Powerlock";
    feed.han16 = 2;
    feed.schuko = 3;
    Distro sub;
    sub.name = "UV 1";
    sub.parentID = feed.id;
    PatchFixture spot;
    spot.distributor = "Powerlock";
    spot.breaker = "1";
    spot.powerW = 230;
    PatchFixture loose;
    loose.distributor = "Bühne";
    PatchStore store({spot, loose}, {feed, sub});

    DistroTreeView view(store, nullptr);
    view.resize(1100, 500);
    view.show();
    settle();
    auto texts = distroTreeTexts(&view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Powerlock")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 von 15 Kreisen belegt \u00B7 1 Lampen")));
    EXPECT_TRUE(texts.contains(QStringLiteral("L1  1,0 A")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nur bei Lampen eingetragen: B\u00FChne")));
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("indentArrow")).size(), 1);  // only the child row

    QPushButton* create = nullptr;
    for (auto* b : view.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Als Verteiler anlegen")) create = b;
    ASSERT_NE(create, nullptr);
    create->click();
    settle();
    ASSERT_EQ(store.distros().size(), 3u);
    EXPECT_EQ(store.distros().back().name, "B\u00FChne");
    EXPECT_FALSE(view.editing());
    for (const auto& t : distroTreeTexts(&view)) EXPECT_FALSE(t.startsWith(QStringLiteral("Nur bei Lampen")));

    QToolButton* addChild = nullptr;
    auto* feedRow = view.findChild<QWidget*>(QString::fromStdString("distro:" + feed.id));
    ASSERT_NE(feedRow, nullptr);
    for (auto* b : feedRow->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Unterverteiler anh\u00E4ngen")) addChild = b;
    ASSERT_NE(addChild, nullptr);
    ASSERT_FALSE(addChild->menu()->actions().isEmpty());
    addChild->menu()->actions().front()->trigger();
    settle();
    ASSERT_EQ(store.distros().size(), 4u);
    ASSERT_TRUE(view.editing());
    EXPECT_EQ(view.editing()->id, store.distros().back().id);
    EXPECT_EQ(store.distros().back().parentID, feed.id);
    EXPECT_EQ(store.distros().back().typeID, DistroType::library().front().id);
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("indentArrow")).size(), 2);
}

TEST(DistroTreeView, AnEmptyPlanShowsItsTextAndTheHint) {
    PatchFixture spot;
    spot.distributor = "UV 1";
    PatchStore store({spot}, {});
    DistroTreeView view(store, nullptr);
    const auto texts = distroTreeTexts(&view);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("Noch keine Verteiler.")); }));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nur bei Lampen eingetragen: UV 1")));
}

}  // namespace
}  // namespace qv
