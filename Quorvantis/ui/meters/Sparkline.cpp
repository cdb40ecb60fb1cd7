#include "Quorvantis/ui/meters/Sparkline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv {

Sparkline::Sparkline(std::vector<LiveFigures::TrendPoint> points, QWidget* parent)
    : QWidget(parent), points_(std::move(points)) {
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::paintEvent(QPaintEvent*) {
    if (points_.size() < 2) return;
    const auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                              [](const auto& a, const auto& b) { return a.mean < b.mean; });
    const double span = hi->mean - lo->mean;
    const double t0 = std::chrono::duration<double>(points_.front().slot.time_since_epoch()).count();
    const double t1 = std::chrono::duration<double>(points_.back().slot.time_since_epoch()).count();
    QPainterPath path;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const double t = std::chrono::duration<double>(points_[i].slot.time_since_epoch()).count();
        const double x = (t - t0) / (t1 - t0) * (width() - 2) + 1;
        const double y = span > 0 ? (hi->mean - points_[i].mean) / span * (height() - 4) + 2 : height() / 2.0;
        if (i == 0) {
            path.moveTo(x, y);
        } else {
            path.lineTo(x, y);
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.drawPath(path);
}

}  // namespace qv
