#include "Quorvantis/ui/meters/ChartTooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace qv {

namespace {

QFont chartTooltipCaption(const QWidget& style, bool semibold) {
    QFont font = style.font();
    font.setPointSizeF(std::max(font.pointSizeF() - 1.5, 7.0));
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

double ChartTooltip::height(const QWidget& style) const {
    const QFontMetricsF title(chartTooltipCaption(style, true)), row(chartTooltipCaption(style, false));
    return 8 + title.height() + static_cast<double>(rows.size()) * (3 + row.height()) + 8;
}

void ChartTooltip::paint(QPainter& painter, const QWidget& style, QPointF topLeft) const {
    const QRectF box(topLeft, QSizeF(width, height(style)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow 2 below, then the card with a faint border.
    QPainterPath card;
    card.addRoundedRect(box, 8, 8);
    painter.fillPath(card.translated(0, 2), QColor(0, 0, 0, 38));
    QColor base = style.palette().color(QPalette::Base);
    base.setAlphaF(0.94);
    painter.fillPath(card, base);
    QColor border = style.palette().color(QPalette::Text);
    border.setAlphaF(0.12);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);

    const QRectF inner = box.adjusted(8, 8, -8, -8);
    const QFont titleFont = chartTooltipCaption(style, true), rowFont = chartTooltipCaption(style, false);
    const double titleHeight = QFontMetricsF(titleFont).height(), rowHeight = QFontMetricsF(rowFont).height();
    painter.setFont(titleFont);
    painter.setPen(style.palette().color(QPalette::Text));
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    double y = inner.top() + titleHeight;
    QFont valueFont = rowFont;
    valueFont.setWeight(QFont::Medium);
    for (const auto& row : rows) {
        y += 3;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(inner.left(), y + rowHeight / 2 - 1.5, 10, 3), 2, 2);
        painter.fillPath(bar, row.color);
        const QRectF text(inner.left() + 16, y, inner.width() - 16, rowHeight);
        painter.setFont(rowFont);
        painter.setPen(style.palette().color(QPalette::PlaceholderText));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.name);
        painter.setFont(valueFont);
        painter.setPen(style.palette().color(QPalette::Text));
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.value);
        y += rowHeight;
    }
    painter.restore();
}

std::optional<QPointF> tooltipOffset(const QRectF& plot, std::optional<double> xInPlot, double layerWidth) {
    if (!xInPlot || plot.isEmpty()) return std::nullopt;
    const double px = plot.left() + *xInPlot;
    const double x = px + ChartTooltip::gap + ChartTooltip::width <= layerWidth ? px + ChartTooltip::gap
                                                                                 : px - ChartTooltip::gap - ChartTooltip::width;
    return QPointF(x, plot.top() + 6);
}

}  // namespace qv
