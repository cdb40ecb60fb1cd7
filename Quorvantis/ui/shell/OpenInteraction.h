#pragma once
// Live data redraws pages often; a redraw that deletes the widget the user is working with closes
// it under the mouse. Before a page is rebuilt, ask whether something is open that the rebuild
// would end, and wait until it has closed.
class QWidget;

namespace qv {

// True while a menu or popup is open anywhere in the program (a menu, a combo box's list, a
// popover), or while a text field, number field or item editor inside `scope` has the focus.
bool interactionOpen(const QWidget* scope);

}  // namespace qv
