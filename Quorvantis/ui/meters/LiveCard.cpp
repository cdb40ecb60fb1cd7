#include "Quorvantis/ui/meters/LiveCard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

LiveCard::LiveCard(const QString& title, QWidget* parent) : QFrame(parent), body_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("liveCard"));
    setStyleSheet(frameStyle(QStringLiteral("rgba(0,0,0,20)"), 1));
    body_->setContentsMargins(12, 12, 12, 12);
    body_->setSpacing(6);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("cardTitle"));
        auto font = heading->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        heading->setStyleSheet(QStringLiteral("color: palette(mid);"));
        body_->addWidget(heading);
    }
}

QString LiveCard::frameStyle(const QString& border, double width) {
    return QStringLiteral("#%1 { background: palette(base); border: %2px solid %3; border-radius: 10px; }")
        .arg(QStringLiteral("liveCard"))
        .arg(width)
        .arg(border);
}

}  // namespace qv
