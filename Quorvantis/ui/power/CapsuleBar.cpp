#include "Quorvantis/ui/power/CapsuleBar.h"

#include <QPainter>

#include <algorithm>

namespace qv {

CapsuleBar::CapsuleBar(double fraction, QColor colour, int height, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), colour_(colour) {
    setFixedHeight(height);
}

void CapsuleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    p.setBrush(track);
    const double radius = height() / 2.0;
    p.drawRoundedRect(rect(), radius, radius);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(0, 0, std::max(2.0, fraction_ * width()), height()), radius, radius);
}

}  // namespace qv
