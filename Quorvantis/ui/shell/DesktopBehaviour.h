#pragma once
// What the desktop program sets up on its QApplication before the first window: Qt's own texts
// (file dialogs, standard buttons, the context menu of text fields) in German, and number fields and
// pickers that change only while they have the focus, so that scrolling a long form with the wheel
// never changes a value the pointer passes over.
#include <QObject>

class QApplication;
class QCoreApplication;

namespace qv {

// Loads Qt's German translation of its own texts from Qt's translations folder into `app`.
// False (and nothing installed) when the file is not there.
bool installQtGermanTexts(QCoreApplication& app);

// An application-wide filter: a spin box or combo box without the focus passes the wheel on to its
// parent (so the page around it scrolls) instead of changing its value, and the wheel no longer
// gives these fields the focus; a click or the tab key does.
class WheelOnlyWhenFocused : public QObject {
    Q_OBJECT
public:
    explicit WheelOnlyWhenFocused(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Both of the above, owned by `app`. Run once, right after the QApplication is made.
void prepareDesktopApplication(QApplication& app);

}  // namespace qv
