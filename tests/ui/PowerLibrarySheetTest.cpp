// The power library sheet on the plan fixture, reached from the patch page's button: rows and
// pre-ticking, taking the ticked types, the placeholders, and the button's enabling.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/ui/patch/PatchView.h"
#include "Quorvantis/ui/power/PowerLibrarySheet.h"
#include "support/PlanFixture.h"

namespace qv {
namespace {

void settleSheet() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QStringList sheetTexts(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisibleTo(root)) out << label->text();
    return out;
}

QPushButton* sheetButton(const QWidget* root, const QString& prefix) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text().startsWith(prefix)) return b;
    return nullptr;
}

PowerLibrary sheetTestLibrary() {
    PowerLibrary::Entry x5;
    x5.manufacturer = "GLP";
    x5.model = "impression X5";
    x5.maxW = 700;
    x5.confidence = "datasheet";
    x5.source = "https://example.org/x5.pdf";
    PowerLibrary::Entry mega;
    mega.manufacturer = "Robe";
    mega.model = "MegaPointe";
    mega.maxW = 649.9;
    mega.confidence = "estimated";
    return PowerLibrary({x5, mega});
}

class PowerLibrarySheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PowerMemory::setAll({});
        ASSERT_TRUE(store_.loadDocument(qvtest::planFixtureText()));
    }
    void TearDown() override { PowerMemory::setAll({}); }
    PatchStore store_{{}, {}};
};

TEST_F(PowerLibrarySheetFixture, OpenedFromThePatchPageTakesTheTickedTypes) {
    const auto library = sheetTestLibrary();
    PatchView page(store_, library);
    EXPECT_TRUE(sheetTexts(&page).contains(QStringLiteral("7 Ger\u00E4te \u00B7 Probeshow")));
    auto* open = sheetButton(&page, QStringLiteral("Leistung aus Bibliothek \u2026"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->click();
    auto* sheet = page.librarySheet();
    ASSERT_NE(sheet, nullptr);
    settleSheet();

    const auto texts = sheetTexts(sheet);
    EXPECT_TRUE(texts.contains(QStringLiteral("2 Modelle \u00B7 50 % mit Datenblatt")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 Lampen \u00B7 3 ohne W")));
    EXPECT_TRUE(texts.contains(QStringLiteral("670 W")));  // the MegaPointe's own value
    EXPECT_TRUE(texts.contains(QStringLiteral("kein Eintrag gefunden")));  // the hazer
    EXPECT_FALSE(texts.contains(QStringLiteral("Acme Blinder 8")));  // has its watts: left out
    ASSERT_NE(sheet->table(), nullptr);
    EXPECT_EQ(sheet->table()->rowCount(), 3);
    auto* x5 = sheet->findChild<QCheckBox*>(QStringLiteral("tick:glp|impression x5"));
    auto* mega = sheet->findChild<QCheckBox*>(QStringLiteral("tick:robe|megapointe"));
    auto* hazer = sheet->findChild<QCheckBox*>(QStringLiteral("tick:acme|hazer"));
    ASSERT_TRUE(x5 && mega && hazer);
    EXPECT_TRUE(x5->isChecked());
    EXPECT_FALSE(mega->isChecked());  // has a value of its own: never pre-ticked
    EXPECT_TRUE(mega->isEnabled());
    EXPECT_FALSE(hazer->isEnabled());
    auto* take = sheetButton(sheet, QStringLiteral("\u00DCbernehmen"));
    EXPECT_EQ(take->text(), QStringLiteral("\u00DCbernehmen (1 Typen)"));
    mega->setChecked(true);
    EXPECT_EQ(take->text(), QStringLiteral("\u00DCbernehmen (2 Typen)"));

    take->click();
    settleSheet();
    EXPECT_EQ(store_.fixtures()[0].powerW, 700.0);
    EXPECT_EQ(store_.fixtures()[3].powerW, 670.0);
    EXPECT_EQ(store_.fixtures()[4].powerW, 649.9);
    EXPECT_EQ(PowerMemory::all().at("glp|impression x5"), 700.0);
    EXPECT_TRUE(sheetTexts(sheet).contains(QStringLiteral("\u2714 4 Lampen \u00FCbernommen")));
    EXPECT_EQ(take->text(), QStringLiteral("\u00DCbernehmen (0 Typen)"));
    EXPECT_FALSE(take->isEnabled());
    ASSERT_NE(sheet->table(), nullptr);
    EXPECT_EQ(sheet->table()->rowCount(), 1);  // only the hazer lacks watts now
    sheet->setOnlyMissing(false);
    settleSheet();
    EXPECT_EQ(sheet->table()->rowCount(), 4);
    EXPECT_TRUE(sheetTexts(sheet).contains(QStringLiteral("700 W")));

    sheetButton(sheet, QStringLiteral("Abbrechen"))->click();
    settleSheet();
    EXPECT_EQ(page.librarySheet(), nullptr);
    EXPECT_EQ(store_.fixtures()[0].powerW, 700.0);  // what was taken stays
}

TEST_F(PowerLibrarySheetFixture, PlaceholdersAndAnEmptyPatch) {
    PowerLibrarySheet missing(store_, PowerLibrary({}));
    EXPECT_EQ(missing.table(), nullptr);
    EXPECT_TRUE(sheetTexts(&missing).contains(QStringLiteral("Bibliothek fehlt")));
    EXPECT_TRUE(sheetTexts(&missing).contains(QStringLiteral("Die Datei leistungsbibliothek.json wurde nicht gefunden.")));
    EXPECT_FALSE(sheetButton(&missing, QStringLiteral("\u00DCbernehmen"))->isEnabled());

    PatchStore empty({}, {});
    const auto library = sheetTestLibrary();
    PowerLibrarySheet none(empty, library);
    EXPECT_TRUE(sheetTexts(&none).contains(QStringLiteral("Alle Typen haben eine Leistung")));
    EXPECT_EQ(sheetButton(&none, QStringLiteral("\u00DCbernehmen"))->text(), QStringLiteral("\u00DCbernehmen (0 Typen)"));
    EXPECT_FALSE(sheetButton(&none, QStringLiteral("\u00DCbernehmen"))->isEnabled());

    PatchView page(empty, library);
    EXPECT_TRUE(sheetTexts(&page).contains(QStringLiteral("0 Ger\u00E4te")));
    EXPECT_FALSE(sheetButton(&page, QStringLiteral("Leistung aus Bibliothek"))->isEnabled());
}

}  // namespace
}  // namespace qv
