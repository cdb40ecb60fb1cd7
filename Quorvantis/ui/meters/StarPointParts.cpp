#include "Quorvantis/ui/meters/StarPointParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/StarPointRules.h"
#include "Quorvantis/ui/power/PowerTints.h"

namespace qv {

namespace {

QString starPointRgba(const QColor& colour, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(opacity);
}

}  // namespace

InfoCard::InfoCard(const QString& title, std::string_view icon, std::optional<StatusLevel> level, QWidget* content,
                   QWidget* parent)
    : QFrame(parent), title_(title), level_(level) {
    setObjectName(QStringLiteral("infoCard"));
    setSymbol(this, icon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QString border = starPointRgba(palette().color(QPalette::WindowText), 0.08);
    if (level) border = starPointRgba(statusLevelColour(*level), *level == StatusLevel::ok ? 0.08 : 0.5);
    setStyleSheet(QStringLiteral("QFrame#infoCard { background: palette(base); border: 1px solid %1; "
                                 "border-radius: 10px; }")
                      .arg(border));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    const QString standIn = symbolStandIn(icon);
    auto* heading = new QLabel(standIn.isEmpty() ? title : standIn + QLatin1Char(' ') + title);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600; color: palette(mid);"));
    header->addWidget(heading);
    header->addStretch();
    if (level) {
        lamp_ = new QWidget;
        lamp_->setObjectName(QStringLiteral("lamp"));
        lamp_->setFixedSize(10, 10);
        lamp_->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(statusLevelColour(*level).name()));
        header->addWidget(lamp_);
    }
    layout->addLayout(header);
    layout->addWidget(content);
}

BigValue::BigValue(const QString& value, const QString& caption, QWidget* parent)
    : QWidget(parent), value_(new QLabel(value)), caption_(starPointCaption(caption)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont big = value_->font();
    big.setPixelSize(22);
    big.setWeight(QFont::DemiBold);
    value_->setFont(big);
    value_->setObjectName(QStringLiteral("bigValue"));
    caption_->setWordWrap(false);
    layout->addWidget(value_);
    layout->addWidget(caption_);
}

QString BigValue::value() const { return value_->text(); }
QString BigValue::caption() const { return caption_->text(); }

StarPointLens::StarPointLens(PhasorSet::Pair offset, QWidget* parent) : QWidget(parent), offset_(offset) {
    setFixedSize(130, 130);
    setToolTip(QStringLiteral("Lage des Sternpunkts: Schwerpunkt des Spannungsdreiecks relativ zum N-Potential"));
}

void StarPointLens::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const QPointF c(w / 2, h / 2);
    const double a = std::min(w, h) / 2 - 4;
    painter.setBrush(Qt::NoBrush);
    const std::pair<double, StatusLevel> rings[] = {{2, StatusLevel::ok}, {5, StatusLevel::warn}, {10, StatusLevel::bad}};
    for (const auto& [volts, level] : rings) {
        QColor colour = statusLevelColour(level);
        colour.setAlphaF(0.6f);
        painter.setPen(QPen(colour, 1));
        painter.drawEllipse(c, a * volts / 10, a * volts / 10);
    }
    QColor secondary = palette().color(QPalette::Mid);
    QColor cross = secondary;
    cross.setAlphaF(0.3f);
    painter.setPen(QPen(cross, 0.5));
    painter.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
    const auto [re, im] = StarPointRules::lensPoint(offset_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(statusLevelColour(StatusLevel::bad));
    painter.drawEllipse(QPointF(c.x() + a * re / 10, c.y() - a * im / 10), 5, 5);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(secondary);
    painter.drawText(QRectF(0, h - 12, w, 12), Qt::AlignCenter, QStringLiteral("2 / 5 / 10 V"));
}

QLabel* starPointCaption(const QString& text, const QString& colour) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(colour.isEmpty() ? QStringLiteral("palette(mid)") : colour));
    return label;
}

}  // namespace qv
