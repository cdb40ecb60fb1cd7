#include "Quorvantis/ui/shell/OpenInteraction.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qv {

bool interactionOpen(const QWidget* scope) {
    // Menus, combo box lists and popovers are all popup windows while they are shown.
    if (QApplication::activePopupWidget()) return true;
    const QWidget* focus = QApplication::focusWidget();
    if (!scope || !focus || !(focus == scope || scope->isAncestorOf(focus))) return false;
    // An item view's editor is one of these fields as well, placed in the view's viewport.
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus)) return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focus)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) return !plain->isReadOnly();
    return false;
}

}  // namespace qv
