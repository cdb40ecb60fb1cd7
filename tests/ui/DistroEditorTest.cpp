// The distributor editor opened from the tree view on the plan fixture: the edit button and the
// add menu open it; saving renames the fixtures and redraws the tree; the type fills the numbers;
// a blank name cannot be saved; cancelling changes nothing; deleting asks first and moves the
// children up.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/ui/power/DistroEditor.h"
#include "Quorvantis/ui/power/DistroTreeView.h"
#include "support/PlanFixture.h"

namespace qv {
namespace {

const std::string powerlockID = "11111111-1111-4111-8111-111111111111";
const std::string uv1ID = "22222222-2222-4222-8222-222222222222";
const std::string uv11ID = "33333333-3333-4333-8333-333333333333";

void settleEditor() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QAbstractButton* buttonNamed(const QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QStringList editorComboTexts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

void chooseEntry(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

class DistroEditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store_.loadDocument(qvtest::planFixtureText()));
        view_.refresh();
        view_.resize(1100, 600);
        view_.show();
        settleEditor();
    }
    // Opens the editor of a row through its edit button.
    DistroEditor* edit(const std::string& id) {
        auto* row = view_.findChild<QWidget*>(QString::fromStdString("distro:" + id));
        if (!row) return nullptr;
        for (auto* b : row->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("Bearbeiten")) b->click();
        settleEditor();
        return view_.editor();
    }
    const Distro* stored(const std::string& id) const {
        for (const auto& d : store_.distros())
            if (d.id == id) return &d;
        return nullptr;
    }

    PatchStore store_{{}, {}};
    DistroTreeView view_{store_, nullptr};
};

TEST_F(DistroEditorFixture, SavingARenameReachesTheFixturesAndTheTree) {
    auto* editor = edit(uv1ID);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(view_.editing());
    EXPECT_EQ(view_.editing()->id, uv1ID);
    EXPECT_TRUE(editor->isVisible());

    // "Hängt an" lists neither the distributor nor its sub-distributor.
    EXPECT_EQ(editorComboTexts(editor->findChild<QComboBox*>(QStringLiteral("parent"))),
              (QStringList{QStringLiteral("\u2013 Einspeisung (oberste Ebene) \u2013"), QStringLiteral("FOH"),
                           QStringLiteral("Powerlock")}));
    EXPECT_EQ(editor->findChild<QComboBox*>(QStringLiteral("fuse"))->currentText(), QStringLiteral("63 A"));
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("circuits"))->text().left(9), QStringLiteral("24 Kreise"));

    editor->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("UV 2"));
    chooseEntry(editor->findChild<QComboBox*>(QStringLiteral("parent")), QStringLiteral("FOH"));
    buttonNamed(editor, QStringLiteral("Sichern"))->click();
    settleEditor();

    EXPECT_FALSE(view_.editing());
    EXPECT_EQ(view_.editor(), nullptr);
    ASSERT_NE(stored(uv1ID), nullptr);
    EXPECT_EQ(stored(uv1ID)->name, "UV 2");
    EXPECT_EQ(stored(uv1ID)->parentID, "44444444-4444-4444-8444-444444444444");
    EXPECT_EQ(store_.distros()[1].id, uv1ID);  // replaced at its place
    EXPECT_EQ(store_.fixtures()[0].distributor, "UV 2");
    EXPECT_EQ(store_.fixtures()[1].distributor, "UV 2");
    EXPECT_EQ(store_.fixtures()[2].distributor, " UV 1");  // a leading blank is another text
    bool shown = false;
    for (const auto* label : view_.findChildren<QLabel*>()) shown = shown || label->text() == QStringLiteral("UV 2");
    EXPECT_TRUE(shown);
}

TEST_F(DistroEditorFixture, TypeFillsTheNumbersBlankNamesCannotBeSavedAndCancelChangesNothing) {
    const auto before = store_.distros();
    auto* editor = edit(powerlockID);
    ASSERT_NE(editor, nullptr);
    auto* type = editor->findChild<QComboBox*>(QStringLiteral("type"));
    auto* circuits = editor->findChild<QLabel*>(QStringLiteral("circuits"));
    EXPECT_TRUE(circuits->isHidden());  // no outputs, no circuit line
    chooseEntry(type, QStringLiteral("CEE 63 A \u2192 4\u00D7 Han 16 (24 Kreise)"));
    EXPECT_EQ(editor->findChild<QSpinBox*>(QStringLiteral("han16"))->value(), 4);
    EXPECT_EQ(editor->findChild<QComboBox*>(QStringLiteral("fuse"))->currentText(), QStringLiteral("63 A"));
    EXPECT_FALSE(circuits->isHidden());
    chooseEntry(type, QStringLiteral("Eigener Verteiler"));
    EXPECT_EQ(editor->workingCopy().han16, 4);
    EXPECT_EQ(editor->workingCopy().inputAmps, 63);
    editor->findChild<QSpinBox*>(QStringLiteral("han16"))->setValue(32);
    editor->findChild<QSpinBox*>(QStringLiteral("schuko"))->setValue(48);
    EXPECT_TRUE(circuits->text().startsWith(QStringLiteral("240 Kreise")));
    chooseEntry(editor->findChild<QComboBox*>(QStringLiteral("board")), QStringLiteral("\u2013"));
    EXPECT_FALSE(editor->workingCopy().tovrelindax);

    auto* save = buttonNamed(editor, QStringLiteral("Sichern"));
    editor->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    editor->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Neu"));
    EXPECT_TRUE(save->isEnabled());
    buttonNamed(editor, QStringLiteral("Abbrechen"))->click();
    settleEditor();
    EXPECT_EQ(view_.editor(), nullptr);
    EXPECT_EQ(store_.distros(), before);
}

TEST_F(DistroEditorFixture, DeletingAsksFirstAndMovesTheChildrenUp) {
    auto* editor = edit(uv1ID);
    ASSERT_NE(editor, nullptr);
    buttonNamed(editor, QStringLiteral("Verteiler l\u00F6schen"))->click();
    auto* confirm = editor->deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("\u201EUV 1\u201C l\u00F6schen? Unterverteiler r\u00FCcken eine Ebene nach "
                                              "oben, die Lampen behalten ihren Eintrag."));
    buttonNamed(confirm, QStringLiteral("Abbrechen"))->click();
    settleEditor();
    EXPECT_EQ(store_.distros().size(), 4u);  // cancelled: still there, the editor still open
    ASSERT_EQ(view_.editor(), editor);

    buttonNamed(editor, QStringLiteral("Verteiler l\u00F6schen"))->click();
    buttonNamed(editor->deleteConfirmation(), QStringLiteral("L\u00F6schen"))->click();
    settleEditor();
    EXPECT_EQ(view_.editor(), nullptr);
    EXPECT_EQ(stored(uv1ID), nullptr);
    ASSERT_NE(stored(uv11ID), nullptr);
    EXPECT_EQ(stored(uv11ID)->parentID, powerlockID);
    EXPECT_EQ(store_.fixtures()[0].distributor, "UV 1");
}

TEST_F(DistroEditorFixture, AnAddedDistributorOpensItsEditorAtOnce) {
    QToolButton* add = nullptr;
    for (auto* b : view_.findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("Verteiler hinzuf\u00FCgen")) add = b;
    ASSERT_NE(add, nullptr);
    add->menu()->actions().front()->trigger();
    settleEditor();
    ASSERT_NE(view_.editor(), nullptr);
    EXPECT_EQ(view_.editor()->workingCopy().id, store_.distros().back().id);
    EXPECT_EQ(store_.distros().size(), 5u);
    // Cancelled: the new distributor stays with the values it was added with.
    buttonNamed(view_.editor(), QStringLiteral("Abbrechen"))->click();
    settleEditor();
    EXPECT_EQ(store_.distros().size(), 5u);
    EXPECT_FALSE(view_.editing());
}

}  // namespace
}  // namespace qv
