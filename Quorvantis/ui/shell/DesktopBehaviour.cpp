#include "Quorvantis/ui/shell/DesktopBehaviour.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

namespace {

bool takesWheelOnlyWithFocus(const QObject* object) {
    return qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object);
}

}  // namespace

bool installQtGermanTexts(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // qtbase holds the texts of the widgets and dialogs; the meta file "qt_de" would also need the
    // catalogues of modules this program does not use.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

WheelOnlyWhenFocused::WheelOnlyWhenFocused(QObject* parent) : QObject(parent) {}

bool WheelOnlyWhenFocused::eventFilter(QObject* watched, QEvent* event) {
    if (!takesWheelOnlyWithFocus(watched)) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish) {
        // Qt's default for these fields is WheelFocus: the wheel would focus them and then scroll the value.
        if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || widget->hasFocus()) return false;
    // Ignored and filtered: the field does not see it, and the application hands it to the parent.
    event->ignore();
    return true;
}

void prepareDesktopApplication(QApplication& app) {
    installQtGermanTexts(app);
    app.installEventFilter(new WheelOnlyWhenFocused(&app));
}

}  // namespace qv
