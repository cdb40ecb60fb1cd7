#include "Quorvantis/ui/powerboards/ChannelTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/power/CapsuleBar.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

QLabel* channelTileLabel(const QString& text, double pointSize, bool bold) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

ChannelTile::ChannelTile(const Tovrelindax::Channel& channel, QWidget* parent)
    : QWidget(parent), number_(channel.number) {
    namespace C = TovrelindaxViewChannelRules;
    using T = TovrelindaxViewTint;
    const auto tint = C::stateTint(channel);
    colour_ = tovrelindaxColour(tint);
    fillOpacity_ = C::tileBackgroundOpacity(channel);
    lineOpacity_ = C::tileOutlineOpacity(channel);
    setObjectName(QStringLiteral("channel%1").arg(channel.number));
    setProperty("tint", static_cast<int>(tint));
    setToolTip(q(C::tileTooltip(channel)));
    setCursor(Qt::PointingHandCursor);
    const double small = font().pointSizeF() * 0.8;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    head->addWidget(channelTileLabel(QString::number(channel.number), small, true));
    auto* name = channelTileLabel(q(channel.name), small, false);
    name->setStyleSheet(tovrelindaxColourStyle(T::secondary));
    head->addWidget(name, 1);
    if (channel.locating()) {
        auto* beacon = channelTileLabel(symbolStandIn("light.beacon.max.fill"), small, false);
        beacon->setObjectName(QStringLiteral("locating"));
        setSymbol(beacon, "light.beacon.max.fill");
        beacon->setStyleSheet(tovrelindaxColourStyle(T::yellow));
        head->addWidget(beacon);
    }
    column->addLayout(head);

    auto* current = channelTileLabel(q(C::tileCurrent(channel)), 15, true);
    current->setObjectName(QStringLiteral("current"));
    current->setStyleSheet(tovrelindaxColourStyle(C::isSwitchedOff(channel) ? T::red : T::primary));
    column->addWidget(current);
    column->addWidget(new CapsuleBar(C::tileFraction(channel), colour_, 5));
    if (const auto residual = C::tileResidual(channel)) {
        auto* line = channelTileLabel(q(*residual), 9, false);
        line->setObjectName(QStringLiteral("residual"));
        line->setStyleSheet(tovrelindaxColourStyle(
            Tovrelindax::isProblem(channel.residualCurrent.status) ? T::orange : T::secondary));
        column->addWidget(line);
    }
}

void ChannelTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    QColor fill = colour_;
    fill.setAlphaF(static_cast<float>(fillOpacity_));
    p.fillPath(path, fill);
    QColor line = colour_;
    line.setAlphaF(static_cast<float>(lineOpacity_));
    p.setPen(QPen(line, 1));
    p.drawPath(path);
}

void ChannelTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped(number_);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace qv
