// The sheet that copies GDTF files to a grandMA3 stick: its state without a stick, a copy and a
// failed ejection with a stick of the fake tree, the search, and how the patch page opens it.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Quorvantis/gdtf/GDTFLibrary.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/ui/patch/MA3ExportSheet.h"
#include "Quorvantis/ui/patch/PatchView.h"
#include "app/gdtf/FakeSticks.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QStringList shownTexts(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisibleTo(root)) out << label->text();
    return out;
}

QPushButton* button(const QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QStringList shownBoxes(const QWidget* root, bool onlyTicked = false) {
    QStringList out;
    for (const auto* box : root->findChildren<QCheckBox*>())
        if (box->isVisibleTo(root) && (!onlyTicked || box->isChecked())) out << box->text();
    return out;
}

PatchFixture fixtureUsing(const std::string& id, const std::string& file) {
    PatchFixture f;
    f.id = id;
    f.gdtfFile = file;
    return f;
}

class MA3ExportSheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        own_ = sticks_.root() / "library" / "GDTF";
        fs::create_directories(own_);
        fs::create_directories(sticks_.root() / "ma3");
    }
    GDTFLibrary library() const { return GDTFLibrary(own_, sticks_.root() / "ma3"); }
    void libraryFile(const std::string& name, const std::string& bytes) { std::ofstream(own_ / name) << bytes; }

    qvtest::FakeSticks sticks_;
    fs::path own_;
};

TEST_F(MA3ExportSheetFixture, WithoutAStickNothingCanBeCopied) {
    PatchStore patch({}, {});
    MA3ExportSheet sheet(patch, library(), sticks_.system());
    auto* picker = sheet.findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("kein USB-Stick gefunden"));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_FALSE(sheet.volume());
    auto* copy = button(&sheet, QStringLiteral("Auf Stick kopieren"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(button(&sheet, QStringLiteral("Stick auswerfen"))->isVisibleTo(&sheet));
    const auto texts = shownTexts(&sheet);
    EXPECT_TRUE(texts.contains(QStringLiteral("GDTF auf USB-Stick f\u00FCr grandMA3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0 ausgew\u00E4hlt")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bibliothek")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Im Patch verwendet")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Noch keine GDTF-Dateien \u2013 im Patch-Dialog \u00FCber \u201EGDTF Share\u201C "
                                              "oder \u201EGDTF-Datei w\u00E4hlen \u2026\u201C laden.")));
    sheet.run();  // no stick: nothing happens
    EXPECT_FALSE(sheet.result());
    EXPECT_FALSE(sheet.error());
}

TEST_F(MA3ExportSheetFixture, CopiesTheTickedFilesAndReportsAFailedEjection) {
    libraryFile("A@Spot@1.gdtf", "spot");
    libraryFile("B@Wash@2.gdtf", "wash");
    libraryFile("C@Beam.gdtf", "beam");
    const auto point = sticks_.stick("8:17", "STICK");
    PatchStore patch({fixtureUsing("1", "A@Spot@1.gdtf"), fixtureUsing("2", ""), fixtureUsing("3", "Missing.gdtf")}, {});
    MA3ExportSheet sheet(patch, library(), sticks_.system());

    auto* picker = sheet.findChild<QComboBox*>();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("bitte w\u00E4hlen"));
    EXPECT_TRUE(picker->itemText(1).startsWith(QStringLiteral("STICK \u00B7 ")));
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("Im Patch verwendet")));
    EXPECT_EQ(shownBoxes(&sheet), (QStringList{QStringLiteral("A \u00B7 Spot"), QStringLiteral("B \u00B7 Wash"),
                                              QStringLiteral("C \u00B7 Beam")}));
    EXPECT_EQ(shownBoxes(&sheet, true), QStringList{QStringLiteral("A \u00B7 Spot")});
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("Eigene \u00B7 1")));

    // The search narrows the library list only; a ticked file it hides stays ticked.
    for (auto* box : sheet.findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("B \u00B7 Wash")) box->setChecked(true);
    sheet.findChild<QLineEdit*>()->setText(QStringLiteral("BEAM"));
    settle();
    EXPECT_EQ(shownBoxes(&sheet), (QStringList{QStringLiteral("A \u00B7 Spot"), QStringLiteral("C \u00B7 Beam")}));
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("2 ausgew\u00E4hlt")));

    button(&sheet, QStringLiteral("Auf Stick kopieren"))->click();
    EXPECT_TRUE(shownTexts(&sheet).contains(
        QStringLiteral("2 kopiert \u2192 STICK/grandMA3/gma3_library/fixturetypes")));
    EXPECT_TRUE(fs::exists(point / "grandMA3/gma3_library/fixturetypes/B@Wash@2.gdtf"));
    auto* eject = button(&sheet, QStringLiteral("Stick auswerfen"));
    EXPECT_TRUE(eject->isVisibleTo(&sheet));

    eject->click();
    EXPECT_TRUE(shownTexts(&sheet).contains(
        QStringLiteral("Auswerfen nicht m\u00F6glich: UDisks2 ist nicht erreichbar (kein Systembus).")));
    EXPECT_TRUE(sheet.volume());  // the stick stays chosen, the button stays
    EXPECT_TRUE(eject->isVisibleTo(&sheet));
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("2 kopiert \u2192 STICK/grandMA3/gma3_library/fixturetypes")));

    // A second copy: both are there with the same bytes.
    button(&sheet, QStringLiteral("Auf Stick kopieren"))->click();
    EXPECT_EQ(sheet.result().value_or(""), "0 kopiert, 2 waren schon drauf \u2192 STICK/grandMA3/gma3_library/fixturetypes");
    EXPECT_FALSE(sheet.error());

    // The patch now uses another file of the library: it moves to the used rows (ticks stay).
    patch.setFixtures({fixtureUsing("1", "A@Spot@1.gdtf"), fixtureUsing("4", "C@Beam.gdtf")});
    sheet.refresh();
    settle();
    EXPECT_EQ(shownBoxes(&sheet), (QStringList{QStringLiteral("A \u00B7 Spot"), QStringLiteral("C \u00B7 Beam")}));
    EXPECT_EQ(sheet.picked().size(), 2u);

    // Choosing no stick disables the copy.
    picker->setCurrentIndex(0);
    EXPECT_FALSE(sheet.volume());
    EXPECT_FALSE(button(&sheet, QStringLiteral("Auf Stick kopieren"))->isEnabled());
    EXPECT_FALSE(eject->isVisibleTo(&sheet));
    button(&sheet, QStringLiteral("Neu suchen"))->click();
    EXPECT_TRUE(sheet.volume());
}

TEST_F(MA3ExportSheetFixture, ThePatchPageHeaderOpensTheSheet) {
    PatchStore patch({}, {});
    const PowerLibrary powerLibrary({});
    PatchView page(patch, powerLibrary);
    auto* open = button(&page, QStringLiteral("GDTF auf USB f\u00FCr MA3 \u2026"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());  // also with an empty patch
    EXPECT_EQ(open->toolTip(), QStringLiteral("GDTF-Ger\u00E4tetypen auf einen USB-Stick in den grandMA3-Ordner kopieren"));
    EXPECT_EQ(open->property("symbol").toString(), QStringLiteral("externaldrive"));
    open->click();
    auto* sheet = page.ma3Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("GDTF auf USB-Stick f\u00FCr grandMA3"));
    button(sheet, QStringLiteral("Schlie\u00DFen"))->click();
    settle();
    EXPECT_EQ(page.ma3Sheet(), nullptr);
}

}  // namespace
}  // namespace qv
