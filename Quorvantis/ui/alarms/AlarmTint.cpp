#include "Quorvantis/ui/alarms/AlarmTint.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace qv {

std::string_view tintName(AlarmTint tint) {
    switch (tint) {
    case AlarmTint::red: return "red";
    case AlarmTint::orange: return "orange";
    case AlarmTint::green: return "green";
    case AlarmTint::secondary: return "secondary";
    case AlarmTint::tertiary: return "tertiary";
    }
    return "";
}

QColor alarmTintColor(AlarmTint tint) {
    switch (tint) {
    case AlarmTint::red: return QColor(0xff, 0x3b, 0x30);
    case AlarmTint::orange: return QColor(0xff, 0x95, 0x00);
    case AlarmTint::green: return QColor(0x28, 0xa7, 0x45);
    case AlarmTint::secondary: return QColor(0x8a, 0x8a, 0x8a);
    case AlarmTint::tertiary: return QColor(0xb8, 0xb8, 0xb8);
    }
    return {};
}

void applyTint(QWidget* widget, AlarmTint tint) {
    if (!widget) return;
    const auto name = tintName(tint);
    widget->setProperty("tint", QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, alarmTintColor(tint));
    palette.setColor(QPalette::ButtonText, alarmTintColor(tint));
    palette.setColor(QPalette::Text, alarmTintColor(tint));
    widget->setPalette(palette);
}

}  // namespace qv
