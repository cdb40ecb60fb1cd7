// The snapshots' list of cut texts: a one-line text is named when its label or button is too narrow
// or too low for it, or when a container or the window's edge hides part or all of it; a text a
// scroll area can bring into sight, a wrapping label and a label that elides on purpose are not.
#include "Quorvantis/ui/shell/WindowSnapshots.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Quorvantis/ui/shell/ElidedLabel.h"

namespace qv {
namespace {

const QString longText = QStringLiteral("Spannung L1-N außerhalb des Bereichs seit dem letzten Verbindungsaufbau");

bool named(const std::vector<std::string>& cut, const QString& text) {
    return std::find(cut.begin(), cut.end(), text.toStdString()) != cut.end();
}

// Places `child` in the window at `where` (no layout): the window draws what falls inside it.
template <class W>
W* placed(QWidget* parent, W* child, const QRect& where) {
    child->setParent(parent);
    child->setGeometry(where);
    return child;
}

TEST(WindowSnapshotsCut, NamesTextsNotSeenInFull) {
    QWidget window;
    window.resize(400, 300);
    const int line = window.fontMetrics().height();
    const int wide = window.fontMetrics().horizontalAdvance(longText) + 20;
    struct Case {
        const char* label;
        QString text;
        bool cut;
    };
    std::vector<Case> cases;
    auto add = [&](const char* label, QWidget* widget, bool cut) {
        QString text = QString::fromUtf8(label);
        if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(text);
        if (auto* b = qobject_cast<QPushButton*>(widget)) b->setText(text);
        cases.push_back({label, text, cut});
    };

    add("fits", placed(&window, new QLabel, QRect(0, 0, 380, line + 4)), false);
    // The deliberately too narrow label of the case: 40 px for a long text.
    auto* narrow = placed(&window, new QLabel, QRect(0, 30, 40, line + 4));
    narrow->setText(longText);
    cases.push_back({"narrow", longText, true});
    add("zu niedrig", placed(&window, new QLabel, QRect(0, 60, 200, line / 2)), true);
    add("Schaltfläche zu schmal für ihren Text", placed(&window, new QPushButton, QRect(0, 90, 60, line + 10)), true);
    // Beyond the window's right and bottom edges.
    add("rechts halb draußen", placed(&window, new QLabel, QRect(350, 120, 200, line + 4)), true);
    add("unten halb draußen", placed(&window, new QLabel, QRect(0, 300 - line / 2, 200, line + 4)), true);
    add("ganz draußen", placed(&window, new QLabel, QRect(0, 320, 200, line + 4)), true);
    // A small container clips its child at the side.
    auto* box = placed(&window, new QWidget, QRect(200, 150, 60, line + 4));
    add("im schmalen Kasten", placed(box, new QLabel, QRect(0, 0, 200, line + 4)), true);
    // Wrapping and eliding labels choose how they show a long text.
    auto* wrapping = placed(&window, new QLabel, QRect(0, 180, 60, 4 * line));
    wrapping->setWordWrap(true);
    wrapping->setText(QStringLiteral("bricht um"));
    cases.push_back({"wrapping", wrapping->text(), false});
    auto* elided = placed(&window, new ElidedLabel, QRect(100, 180, 40, line + 4));
    elided->setText(longText + QStringLiteral(" (gekürzt)"));
    cases.push_back({"elided", elided->text(), false});

    // A list that cannot scroll sideways hides the end of a row wider than itself.
    auto* list = placed(&window, new QScrollArea, QRect(0, 220, 120, 60));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    row->setFixedSize(300, line + 8);
    auto* clippedRow = placed(row, new QLabel, QRect(0, 0, 300, line + 4));
    clippedRow->setText(QStringLiteral("Temperatur, Auslastung, Traffic"));
    list->setWidget(row);
    cases.push_back({"clipped by a list", clippedRow->text(), true});

    // A scroll area: what lies below its viewport can be scrolled into sight.
    auto* area = placed(&window, new QScrollArea, QRect(200, 200, 190, 90));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int i = 0; i < 12; ++i) column->addWidget(new QLabel(QStringLiteral("Zeile %1 im Rollbereich").arg(i)));
    area->setWidget(content);
    area->setWidgetResizable(true);
    for (int i : {0, 11}) cases.push_back({"scrolled", QStringLiteral("Zeile %1 im Rollbereich").arg(i), false});

    window.show();
    QApplication::processEvents();
    const auto cut = WindowSnapshots::cutTexts(window);
    for (const auto& c : cases) EXPECT_EQ(named(cut, c.text), c.cut) << c.label << ": " << c.text.toStdString();
}

// A hidden label is not named however narrow it is.
TEST(WindowSnapshotsCut, HiddenLabelsAreNotNamed) {
    QWidget window;
    window.resize(300, 200);
    auto* hidden = placed(&window, new QLabel(longText), QRect(0, 0, 30, 20));
    hidden->hide();
    auto* shown = placed(&window, new QLabel(QStringLiteral("kurz")), QRect(0, 30, 200, 30));
    window.show();
    QApplication::processEvents();
    const auto cut = WindowSnapshots::cutTexts(window);
    EXPECT_FALSE(named(cut, longText));
    EXPECT_FALSE(named(cut, shown->text()));
}

}  // namespace
}  // namespace qv
