// The desktop program's start-up on its QApplication: Qt's own texts (standard buttons, the context
// menu of text fields) read German, and in the meter editor a spin box or picker changes with the
// wheel only while it has the focus; the editor refuses a time-out of 0.
#include "Quorvantis/ui/shell/DesktopBehaviour.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/ui/meters/DeviceEditorRules.h"
#include "Quorvantis/ui/meters/DeviceEditorView.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

// What DesktopProgram::run does right after making its QApplication, once per test program.
void startedLikeTheDesktopProgram() {
    static const bool prepared = [] {
        prepareDesktopApplication(*static_cast<QApplication*>(QCoreApplication::instance()));
        return true;
    }();
    (void)prepared;
}

QString withoutMnemonics(QString text) { return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0); }

TEST(DesktopStartUp, QtsOwnTextsAreGerman) {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << file.toStdString() << " is missing (Debian package qt6-translations-l10n, scripts/install-deps)";
    startedLikeTheDesktopProgram();

    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(withoutMnemonics(buttons.button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Abbrechen"));
    EXPECT_EQ(withoutMnemonics(buttons.button(QDialogButtonBox::Save)->text()), QStringLiteral("Speichern"));

    // The context menu of every text field: undo, cut, copy, paste.
    QLineEdit field(QStringLiteral("Bühne links"));
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    std::vector<QString> texts;
    for (auto* action : menu->actions())
        if (!action->isSeparator()) texts.push_back(withoutMnemonics(action->text()));
    for (const char* wanted : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(wanted)), texts.end()) << wanted;
    for (const char* english : {"Undo", "Cut", "Copy", "Paste"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), QString::fromUtf8(english)), texts.end()) << english;
}

class MeterEditorFields : public ::testing::Test {
protected:
    void SetUp() override {
        clientMode.emplace(false);
        startedLikeTheDesktopProgram();
    }
    void TearDown() override { clientMode.reset(); }
    std::optional<qvtest::ClientModeGuard> clientMode;
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

// One notch of the wheel away from the user (up), over the middle of `widget`; true when it was taken.
bool wheelUp(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

TEST_F(MeterEditorFields, SpinBoxesAndPickersTakeTheWheelOnlyWithTheFocus) {
    Device meter;
    meter.kind = ConnectionKind::tcp;
    meter.timeout = 1.5;
    meter.unitID = 1;
    meter.pollInterval = 1;
    DeviceEditorView editor(meter, false, [](const Device&) {});
    editor.listInterfaces = [] { return std::vector<NetInterface>{}; };
    editor.show();
    QApplication::setActiveWindow(&editor);
    QCoreApplication::processEvents();

    struct Field {
        const char* name;
        QWidget* widget;
        std::function<double()> shown;  // what the field shows
        std::function<double()> stored;  // what the editor's record holds
    };
    const Field fields[] = {
        {"Timeout", editor.timeoutField(), [&] { return editor.timeoutField()->value(); },
         [&] { return editor.device().timeout; }},
        {"Unit-ID", editor.unitIDField(), [&] { return double(editor.unitIDField()->value()); },
         [&] { return double(editor.device().unitID); }},
        {"Intervall", editor.intervalPicker(), [&] { return double(editor.intervalPicker()->currentIndex()); },
         [&] { return editor.device().pollInterval; }},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.widget->focusPolicy(), Qt::StrongFocus);  // the wheel gives no focus
        editor.saveButton()->setFocus();
        ASSERT_FALSE(field.widget->hasFocus());
        const double shown = field.shown(), stored = field.stored();
        // Left unaccepted: the window system's wheel goes on to the form around, which scrolls.
        EXPECT_FALSE(wheelUp(field.widget));
        EXPECT_EQ(field.shown(), shown);
        EXPECT_EQ(field.stored(), stored);
        EXPECT_FALSE(field.widget->hasFocus());

        field.widget->setFocus();
        ASSERT_TRUE(field.widget->hasFocus());
        EXPECT_TRUE(wheelUp(field.widget));
        EXPECT_NE(field.shown(), shown);
        EXPECT_NE(field.stored(), stored);
    }
    EXPECT_DOUBLE_EQ(editor.device().timeout, 2.5);  // one step of a second up from 1,5
}

TEST(MeterEditorTimeout, ZeroAndBelowAreRefusedExceptForDemoMeters) {
    const std::string refused = "Der Timeout muss größer als 0 s sein.";
    struct Case {
        ConnectionKind kind;
        double timeout;
        bool ok;
    };
    const Case cases[] = {
        {ConnectionKind::tcp, 1.5, true},
        {ConnectionKind::tcp, meditor::minimumTimeout, true},
        {ConnectionKind::rtu, 0.5, true},
        {ConnectionKind::tcp, 0, false},
        {ConnectionKind::rtu, 0, false},
        {ConnectionKind::tcp, -1, false},
        {ConnectionKind::tcp, std::numeric_limits<double>::quiet_NaN(), false},
        {ConnectionKind::tcp, std::numeric_limits<double>::infinity(), false},
        {ConnectionKind::demo, 0, true},  // demo meters have no time-out field
    };
    for (const auto& c : cases) {
        Device d;
        d.kind = c.kind;
        d.timeout = c.timeout;
        const auto problem = meditor::timeoutProblem(d);
        EXPECT_EQ(problem, c.ok ? std::nullopt : std::optional<std::string>(refused))
            << static_cast<int>(c.kind) << " " << c.timeout;
    }
    EXPECT_GT(meditor::minimumTimeout, 0);
}

TEST_F(MeterEditorFields, TheEditorRefusesAStoredZeroTimeoutUntilItIsChanged) {
    Device meter;
    meter.name = "Bühne links";
    meter.kind = ConnectionKind::tcp;
    meter.timeout = 0;
    std::optional<Device> saved;
    DeviceEditorView editor(meter, false, [&](const Device& d) { saved = d; });
    editor.listInterfaces = [] { return std::vector<NetInterface>{}; };
    EXPECT_GT(editor.timeoutField()->minimum(), 0);
    EXPECT_FALSE(editor.timeoutMessage()->isHidden());
    EXPECT_EQ(editor.timeoutMessage()->text(), QStringLiteral("Der Timeout muss größer als 0 s sein."));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    editor.saveButton()->click();
    EXPECT_FALSE(saved.has_value());

    // Typed key by key, the number arrives whole in the record.
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.timeoutField()->setFocus();
    editor.timeoutField()->selectAll();
    for (const QChar key : QStringLiteral("2,75")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(editor.timeoutField(), &press);
    }
    EXPECT_DOUBLE_EQ(editor.device().timeout, 2.75);
    EXPECT_TRUE(editor.timeoutMessage()->isHidden());

    // A 0 set ends at the field's least value, which can be saved.
    editor.timeoutField()->setValue(0);
    emit editor.timeoutField()->editingFinished();
    EXPECT_DOUBLE_EQ(editor.device().timeout, meditor::minimumTimeout);
    EXPECT_TRUE(editor.timeoutMessage()->isHidden());
    ASSERT_TRUE(editor.saveButton()->isEnabled());
    editor.saveButton()->click();
    ASSERT_TRUE(saved.has_value());
    EXPECT_DOUBLE_EQ(saved->timeout, meditor::minimumTimeout);
}

}  // namespace
}  // namespace qv
