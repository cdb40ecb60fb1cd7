#include "Quorvantis/ui/meters/NumberText.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace qv {

TextFit fitText(double naturalWidth, double availableWidth, double minimumScale) {
    if (naturalWidth <= availableWidth || naturalWidth <= 0) return {};
    const double scale = std::max(minimumScale, availableWidth / naturalWidth);
    return {scale, naturalWidth * scale > availableWidth};
}

QFont scaledFont(const QFont& font, double scale) {
    QFont scaled = font;
    if (!(scale > 0) || scale == 1) return scaled;
    if (font.pointSizeF() > 0) scaled.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0) scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    return scaled;
}

NumberText::NumberText(double minimumScale, QWidget* parent)
    : QLabel(parent), minimumScale_(minimumScale), transition_(new QVariantAnimation(this)) {
    // It fits its text itself (smaller, then ending in "…"); the snapshot's check of cut texts
    // leaves such labels to their own drawing.
    setProperty("elides", true);
    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    transition_->setDuration(transitionMilliseconds);
    transition_->setEasingCurve(QEasingCurve::OutCubic);
    connect(transition_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(transition_, &QVariantAnimation::finished, this, [this] { update(); });
}

void NumberText::setNumber(const QString& text) {
    if (hasText_ && text == this->text()) return;
    if (hasText_) {
        previous_ = this->text();
        transition_->stop();
        transition_->start();
    }
    hasText_ = true;
    setText(text);
}

bool NumberText::inTransition() const { return transition_->state() == QAbstractAnimation::Running; }

TextFit NumberText::fit() const {
    return fitText(fontMetrics().horizontalAdvance(text()), contentsRect().width(), minimumScale_);
}

QSize NumberText::minimumSizeHint() const {
    const auto natural = sizeHint();
    return {static_cast<int>(std::ceil(natural.width() * minimumScale_)), natural.height()};
}

void NumberText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.setPen(palette().color(foregroundRole()));
    if (!inTransition()) {
        drawLine(painter, text(), 0, 1);
        return;
    }
    // Both texts move up by half the line: the old one out of view, the new one into place.
    const double progress = transition_->currentValue().toDouble();
    const double travel = contentsRect().height() * 0.5;
    drawLine(painter, previous_, -travel * progress, 1 - progress);
    drawLine(painter, text(), travel * (1 - progress), progress);
}

void NumberText::drawLine(QPainter& painter, const QString& text, double rise, double opacity) const {
    const auto rect = contentsRect();
    const auto fitting = fitText(fontMetrics().horizontalAdvance(text), rect.width(), minimumScale_);
    const auto font = scaledFont(this->font(), fitting.scale);
    const QFontMetricsF metrics(font);
    const auto shown = fitting.cut ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text;
    const double width = metrics.horizontalAdvance(shown);
    double x = rect.left();
    if (alignment() & Qt::AlignRight) x = rect.right() + 1 - width;
    else if (alignment() & Qt::AlignHCenter) x = rect.left() + (rect.width() - width) / 2;
    // The baseline stays where the full-size text has it, so a shrunk number still lines up with
    // its unit beside it.
    const QFontMetricsF full(this->font());
    double top = rect.top();
    if (alignment() & Qt::AlignVCenter) top += (rect.height() - full.height()) / 2;
    else if (alignment() & Qt::AlignBottom) top = rect.bottom() + 1 - full.height();
    const double baseline = top + full.ascent() + rise;
    painter.setOpacity(opacity);
    painter.setFont(font);
    painter.drawText(QPointF(x, baseline), shown);
    painter.setOpacity(1);
}

}  // namespace qv
