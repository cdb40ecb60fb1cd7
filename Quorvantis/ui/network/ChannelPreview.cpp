#include "Quorvantis/ui/network/ChannelPreview.h"

#include "Quorvantis/network/ChannelPreviewRules.h"
#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/ui/shell/QtText.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace qv {
namespace {

QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // names come from the patch file
    return label;
}

QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = plain(text, parent);
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

QString accentFill(double opacity) {
    QColor accent = QApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(static_cast<float>(opacity));
    return accent.name(QColor::HexArgb);
}

}  // namespace

ChannelPreview::ChannelPreview(int channel, std::optional<PatchFixture> fixture, std::vector<std::uint8_t> data,
                               std::function<void()> close, QWidget* parent)
    : QFrame(parent) {
    setObjectName("channelPreview");
    setStyleSheet("#channelPreview { background: rgba(255,165,0,26); border: 1px solid rgba(255,165,0,102); "
                  "border-radius: 10px; }");
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(10, 10, 10, 10);
    frame->setSpacing(12);
    auto* content = new QVBoxLayout;
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->addLayout(content, 1);

    if (!fixture) {
        content->setSpacing(2);
        auto* title = plain(q(ChannelPreviewRules::emptyTitle(channel)), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        content->addWidget(title);
        content->addWidget(secondary(q(ChannelPreviewRules::emptyLine(channel, data)), this));
        lines_ << title->text() << q(ChannelPreviewRules::emptyLine(channel, data));
    } else {
        content->setSpacing(4);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        auto* id = plain(q(ChannelPreviewRules::idText(*fixture)), this);
        QFont big = id->font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() * 1.4);
        id->setFont(big);
        auto* name = plain(q(ChannelPreviewRules::nameText(*fixture)), this);
        QFont headline = name->font();
        headline.setBold(true);
        name->setFont(headline);
        heading->addWidget(id, 0, Qt::AlignBaseline);
        heading->addWidget(name, 0, Qt::AlignBaseline);
        lines_ << id->text() << name->text();
        if (const auto type = ChannelPreviewRules::typeLine(*fixture)) {
            heading->addWidget(secondary(q(*type), this), 0, Qt::AlignBaseline);
            lines_ << q(*type);
        }
        heading->addStretch(1);
        content->addLayout(heading);

        auto* channelLine = plain(q(ChannelPreviewRules::channelLine(channel, *fixture, data)), this);
        content->addWidget(channelLine);
        auto* patchLine = secondary(q(ChannelPreviewRules::patchLine(*fixture)), this);
        content->addWidget(patchLine);
        lines_ << channelLine->text() << patchLine->text();

        strip_ = new QScrollArea(this);
        strip_->setFrameShape(QFrame::NoFrame);
        strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip_->setWidgetResizable(true);
        auto* row = new QWidget(strip_);
        auto* chipsLayout = new QHBoxLayout(row);
        chipsLayout->setContentsMargins(0, 0, 0, 0);
        chipsLayout->setSpacing(3);
        QWidget* pickedChip = nullptr;
        for (const auto& chip : ChannelPreviewRules::strip(channel, *fixture, data)) {
            auto* box = new QLabel(row);
            box->setTextFormat(Qt::PlainText);
            box->setText(q(chip.label) + "\n" + QString::number(chip.value));
            box->setAlignment(Qt::AlignCenter);
            box->setMinimumWidth(44);
            box->setStyleSheet(QString("QLabel { background: %1; border-radius: 4px; padding: 3px 0; border: %2; }")
                                   .arg(accentFill(0.08 + 0.7 * chip.value / 255.0),
                                        chip.picked ? "2px solid yellow" : "none"));
            chipsLayout->addWidget(box);
            chips_ << (chip.picked ? "*" : "") + q(chip.label) + " " + QString::number(chip.value);
            if (chip.picked) pickedChip = box;
        }
        chipsLayout->addStretch(1);
        strip_->setWidget(row);
        strip_->setFixedHeight(row->sizeHint().height() + 2);
        content->addWidget(strip_);
        // The picked chip sits in the middle of the visible strip once the layout has sizes.
        if (pickedChip)
            QTimer::singleShot(0, strip_, [strip = strip_, pickedChip] {
                const int centre = pickedChip->x() + pickedChip->width() / 2;
                strip->horizontalScrollBar()->setValue(centre - strip->viewport()->width() / 2);
            });
    }

    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close_->setToolTip("Schlie\u00dfen");
    connect(close_, &QToolButton::clicked, this, [close = std::move(close)] {
        if (close) close();
    });
    frame->addWidget(close_, 0, Qt::AlignTop);
}

QStringList ChannelPreview::lines() const { return lines_; }

QStringList ChannelPreview::chips() const { return chips_; }

}  // namespace qv
