#include "Quorvantis/ui/meters/StatusDot.h"

#include <QPainter>

namespace qv {

StatusDot::StatusDot(const MeterStatus& status, QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 9);
    setStatus(status);
}

void StatusDot::setStatus(const MeterStatus& status) {
    status_ = status;
    setToolTip(QString::fromStdString(hoverText(status_)));
    update();
}

StatusDot::Tint StatusDot::tint(const MeterStatus& status) {
    switch (status.state) {
    case MeterStatus::State::online: return Tint::green;
    case MeterStatus::State::connecting: return Tint::orange;
    case MeterStatus::State::error: return Tint::red;
    case MeterStatus::State::idle: break;
    }
    return Tint::grey;
}

std::string StatusDot::hoverText(const MeterStatus& status) {
    switch (status.state) {
    case MeterStatus::State::online: return "Online";
    case MeterStatus::State::connecting: return "Verbinde \u2026";
    case MeterStatus::State::error: return status.message;
    case MeterStatus::State::idle: break;
    }
    return "Getrennt";
}

QColor StatusDot::colour(Tint tint) {
    switch (tint) {
    case Tint::green: return QColor(52, 199, 89);
    case Tint::orange: return QColor(255, 149, 0);
    case Tint::red: return QColor(255, 59, 48);
    case Tint::grey: break;
    }
    QColor grey(142, 142, 147);
    grey.setAlphaF(0.5);
    return grey;
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(tint(status_)));
    painter.drawEllipse(rect());
}

}  // namespace qv
