#include "Quorvantis/ui/web/PinEyeIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace qv {

namespace {

QPixmap pinEyePixmap(int size, const QColor& colour, bool struck) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPen pen(colour, std::max(1.0, s / 14));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The lids: two arcs meeting at the corners of the eye.
    QPainterPath lids;
    lids.moveTo(s * 0.06, s * 0.5);
    lids.quadTo(s * 0.5, s * 0.06, s * 0.94, s * 0.5);
    lids.quadTo(s * 0.5, s * 0.94, s * 0.06, s * 0.5);
    painter.drawPath(lids);
    // The iris, filled.
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.15, s * 0.15);
    if (struck) painter.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
    return pixmap;
}

}  // namespace

QIcon pinEyeIcon(const QColor& colour) {
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(pinEyePixmap(size, colour, false), QIcon::Normal, QIcon::Off);
        icon.addPixmap(pinEyePixmap(size, colour, true), QIcon::Normal, QIcon::On);
    }
    return icon;
}

}  // namespace qv
