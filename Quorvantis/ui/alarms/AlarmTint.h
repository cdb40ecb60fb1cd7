#pragma once
// The colours of the alarm displays: red for alarms and communication loss, orange for warnings and
// for a rule waiting out its delay, green for normal, cleared and restored, and the two grey text
// colours. The view models name a tint; the widgets turn it into a colour.
#include <string_view>

class QColor;
class QWidget;

namespace qv {

enum class AlarmTint { red, orange, green, secondary, tertiary };

// "red", "orange", ... (also what the widgets store in their "tint" property).
std::string_view tintName(AlarmTint tint);
QColor alarmTintColor(AlarmTint tint);

// Sets the widget's text colour and its "tint" property.
void applyTint(QWidget* widget, AlarmTint tint);

}  // namespace qv
