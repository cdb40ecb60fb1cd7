#include "Quorvantis/ui/meters/PhasorDiagram.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv {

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
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = side / 2 - 8;
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawEllipse(centre, radius, radius);
    if (!set_) return;

    auto longest = [](const auto& pairs) {
        double out = 0;
        for (const auto& [x, y] : pairs) out = std::max(out, std::hypot(x, y));
        return out;
    };
    auto draw = [&](const std::array<PhasorSet::Pair, 3>& pairs, double scale, double width) {
        for (int k = 0; k < 3; ++k) {
            const auto& [x, y] = pairs[static_cast<std::size_t>(k)];
            painter.setPen(QPen(colour(k, palette()), width, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre, centre + QPointF(x * scale, -y * scale));
        }
    };
    const double voltageMax = longest(set_->u);
    if (voltageMax > 0) {
        const double scale = radius / voltageMax;
        draw(set_->u, scale, 3);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre + QPointF(set_->centroid.first * scale, -set_->centroid.second * scale), 4, 4);
    }
    if (set_->i) {
        const double currentMax = longest(*set_->i);
        if (currentMax > 0) draw(*set_->i, radius * 0.8 / currentMax, 1.5);
    }
}

}  // namespace qv
