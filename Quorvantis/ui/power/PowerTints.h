#pragma once
// The colours of the power views' tints (bars, borders, dots), in one place.
#include <QApplication>
#include <QColor>
#include <QPalette>

#include "Quorvantis/power/PowerOverviewRules.h"

namespace qv {

inline QColor powerTintColour(PowerCardRules::Tint tint) {
    using T = PowerCardRules::Tint;
    switch (tint) {
    case T::green: return QColor(52, 199, 89);
    case T::orange: return QColor(255, 149, 0);
    case T::red: return QColor(255, 59, 48);
    case T::purple: return QColor(175, 82, 222);
    case T::accent: return QApplication::palette().color(QPalette::Highlight);
    case T::clear: break;
    }
    return Qt::transparent;
}

inline QColor statusLevelColour(StatusLevel level) {
    using T = PowerCardRules::Tint;
    return powerTintColour(level == StatusLevel::ok ? T::green : level == StatusLevel::warn ? T::orange : T::red);
}

}  // namespace qv
