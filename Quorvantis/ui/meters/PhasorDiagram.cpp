#include "Quorvantis/ui/meters/PhasorDiagram.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "Quorvantis/ui/meters/PhasorGeometry.h"

namespace qv {

namespace {

QPointF diagramPoint(PhasorGeometry::Point p) { return {p.first, p.second}; }

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

}  // namespace

PhasorDiagram::PhasorDiagram(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PhasorDiagram::setPhasors(std::optional<PhasorSet> set) {
    set_ = std::move(set);
    update();
}

QColor PhasorDiagram::colour(int phase, const QPalette& palette) {
    if (phase == 0) return QColor(0x8b, 0x5a, 0x2b);
    if (phase == 1) return palette.color(QPalette::WindowText);
    return QColor(Qt::gray);
}

void PhasorDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = palette().color(QPalette::Mid);
    const double w = width(), h = height();
    const QPointF c(w / 2, h / 2);
    const double r = std::min(w, h) / 2 - 24;

    painter.setBrush(Qt::NoBrush);
    for (double f : {0.25, 0.5, 0.75, 1.0}) {
        painter.setPen(QPen(withOpacity(secondary, f == 1.0 ? 0.35 : 0.15), 1));
        painter.drawEllipse(c, r * f, r * f);
    }
    painter.setPen(QPen(withOpacity(secondary, 0.1), 1));
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180;
        painter.drawLine(c, c + QPointF(r * std::cos(a), -r * std::sin(a)));
    }
    if (!set_ || r <= 0) return;

    const auto g = phasorGeometry(w, h, *set_);
    QPen triangle(withOpacity(secondary, 0.35), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    triangle.setDashPattern({3, 3});
    triangle.setMiterLimit(10);
    painter.setPen(triangle);
    QPainterPath path(diagramPoint(g.voltageTips[0]));
    path.lineTo(diagramPoint(g.voltageTips[1]));
    path.lineTo(diagramPoint(g.voltageTips[2]));
    path.closeSubpath();
    painter.drawPath(path);

    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setBold(true);
    painter.setFont(caption);
    auto arrow = [&](PhasorGeometry::Point tip, const QColor& colour, double width, bool dashed, const QString& label) {
        QPen line(colour, width, dashed ? Qt::CustomDashLine : Qt::SolidLine, Qt::RoundCap);
        if (dashed) line.setDashPattern({5 / width, 3 / width});  // Qt counts dashes in pen widths
        painter.setPen(line);
        painter.drawLine(c, diagramPoint(tip));
        const auto corners = arrowheadCorners({c.x(), c.y()}, tip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF{diagramPoint(tip), diagramPoint(corners[0]), diagramPoint(corners[1])});
        painter.setBrush(Qt::NoBrush);
        painter.setPen(colour);
        const QPointF at = diagramPoint(labelCentre({c.x(), c.y()}, tip));
        painter.drawText(QRectF(at - QPointF(20, 10), QSizeF(40, 20)), Qt::AlignCenter, label);
    };
    for (int k = 0; k < 3; ++k)
        arrow(g.voltageTips[static_cast<std::size_t>(k)], colour(k, palette()), 2.5, false, QStringLiteral("U%1").arg(k + 1));
    if (g.currentTips)
        for (int k = 0; k < 3; ++k)
            arrow((*g.currentTips)[static_cast<std::size_t>(k)], colour(k, palette()), 1.8, true,
                  QStringLiteral("I%1").arg(k + 1));

    const QColor red(255, 59, 48);
    painter.setPen(QPen(red, 1.5));
    painter.drawLine(c, diagramPoint(g.starPoint));
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(diagramPoint(g.starPoint), 4, 4);
    painter.setBrush(secondary);
    painter.drawEllipse(c, 2.5, 2.5);
}

}  // namespace qv
