#include "Quorvantis/ui/alarms/SymbolText.h"

#include <QVariant>
#include <QWidget>

#include <array>
#include <utility>

namespace qv {

QString symbolStandIn(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 10> table = {{
        {"exclamationmark.octagon.fill", "\u25CF"},   // ●
        {"exclamationmark.triangle.fill", "\u25B2"},  // ▲
        {"checkmark.circle.fill", "\u2713"},          // ✓
        {"checkmark.circle", "\u2713"},
        {"wifi.exclamationmark", "\u2717"},           // ✗
        {"wifi", "\u2713"},
        {"pencil", "\u270E"},                         // ✎
        {"trash", "\u2715"},                          // ✕
        {"plus", "+"},
        {"hourglass", "\u29D7"},                      // ⧗
    }};
    for (const auto& [symbol, text] : table)
        if (symbol == name) return QString::fromUtf8(text);
    return {};
}

void setSymbol(QWidget* widget, std::string_view name) {
    if (!widget) return;
    widget->setProperty("symbol", QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace qv
