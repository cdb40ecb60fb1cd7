#pragma once
// The tooltip box the memory window's charts draw over themselves beside the hover time: a title,
// then one row per value with a colour swatch, the name and the value.
#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;
class QWidget;

namespace qv {

struct MemoryTooltipRow {
    QColor color;  // invalid: no swatch
    QString name;
    QString value;
};

// Paints the box, 230 wide, with its top left corner at `topLeft`, in the colours of `style`.
void paintMemoryTooltip(QPainter& painter, const QWidget& style, QPointF topLeft, const QString& title,
                        const std::vector<MemoryTooltipRow>& rows);

}  // namespace qv
