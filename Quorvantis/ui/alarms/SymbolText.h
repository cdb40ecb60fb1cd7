#pragma once
// Symbol names of the alarm views. The names are data (a widget carries its symbol in the property
// "symbol"); until the program's icon table draws them, a few get a plain character to stand in,
// so that icon-only buttons and the event column are not blank.
#include <QString>

#include <string_view>

class QWidget;

namespace qv {

// The stand-in character of a symbol name; empty for names without one.
QString symbolStandIn(std::string_view name);

// Sets the property "symbol" of the widget.
void setSymbol(QWidget* widget, std::string_view name);

}  // namespace qv
