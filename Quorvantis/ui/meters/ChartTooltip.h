#pragma once
// The hover card of the time charts: a title and one row per series (colour bar, name, value),
// 230 wide, placed 12 beside the hover line and flipped to its left when it would not fit.
// The card is painted by the chart itself, so it never takes the pointer away from the chart.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace qv {

struct TooltipRow {
    std::string id;  // unique within one card
    QString name;
    QColor color;
    QString value;  // already formatted with its unit
};

struct ChartTooltip {
    static constexpr double width = 230;
    static constexpr double gap = 12;  // between the hover line and the card

    QString title;
    std::vector<TooltipRow> rows;

    // The card's height for the widget's font: the title and the rows, 3 apart, 8 of margin.
    double height(const QWidget& style) const;
    void paint(QPainter& painter, const QWidget& style, QPointF topLeft) const;
};

// The card's top-left corner in the layer: right of the hover x (plot's left edge + `xInPlot`)
// when it fits in `layerWidth`, else left of it; 6 below the plot's top. Nothing without a
// position or before the chart has a plot area.
std::optional<QPointF> tooltipOffset(const QRectF& plot, std::optional<double> xInPlot, double layerWidth);

}  // namespace qv
