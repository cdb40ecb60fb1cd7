#pragma once
// The colours of the board views' tints, in one place.
#include <QApplication>
#include <QColor>
#include <QPalette>

#include "Quorvantis/powerboards/TovrelindaxViewRules.h"

namespace qv {

inline QColor tovrelindaxColour(TovrelindaxViewTint tint) {
    using T = TovrelindaxViewTint;
    switch (tint) {
    case T::green: return QColor(52, 199, 89);
    case T::orange: return QColor(255, 149, 0);
    case T::red: return QColor(255, 59, 48);
    case T::purple: return QColor(175, 82, 222);
    case T::yellow: return QColor(255, 204, 0);
    case T::brown: return QColor::fromRgbF(0.55f, 0.35f, 0.2f);
    case T::accent: return QApplication::palette().color(QPalette::Highlight);
    case T::secondary: return QApplication::palette().color(QPalette::PlaceholderText);
    case T::primary: break;
    }
    return QApplication::palette().color(QPalette::WindowText);
}

// "color: #rrggbb;" for a label's style sheet.
inline QString tovrelindaxColourStyle(TovrelindaxViewTint tint) {
    return QStringLiteral("color: %1;").arg(tovrelindaxColour(tint).name());
}

}  // namespace qv
