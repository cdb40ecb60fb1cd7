#include "Quorvantis/ui/meters/MemoryChartTooltip.h"

#include <QPainter>
#include <QWidget>

namespace qv {

void paintMemoryTooltip(QPainter& painter, const QWidget& style, QPointF topLeft, const QString& title,
                        const std::vector<MemoryTooltipRow>& rows) {
    constexpr double width = 230, line = 20;
    const QRectF box(topLeft, QSizeF(width, 8 + line * static_cast<double>(rows.size() + 1)));
    painter.save();
    painter.setPen(QPen(style.palette().color(QPalette::Mid), 1));
    painter.setBrush(style.palette().color(QPalette::Base));
    painter.drawRoundedRect(box, 6, 6);
    const QRectF inner = box.adjusted(8, 4, -8, -4);
    QFont bold = style.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(style.palette().color(QPalette::Text));
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(style.font());
    double y = inner.top() + line;
    for (const auto& row : rows) {
        if (row.color.isValid()) painter.fillRect(QRectF(inner.left(), y + 6, 8, 8), row.color);
        const QRectF text(inner.left() + 14, y, inner.width() - 14, line);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.name);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.value);
        y += line;
    }
    painter.restore();
}

}  // namespace qv
