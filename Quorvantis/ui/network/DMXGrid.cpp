#include "Quorvantis/ui/network/DMXGrid.h"

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/ChannelPreview.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qv {

// All 512 cells in one painted widget: a redraw five times a second repaints, it builds nothing.
class DMXCells : public QWidget {
public:
    static constexpr int minWidth = 34, maxWidth = 60, gap = 2, cellHeight = 30;

    explicit DMXCells(DMXGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMouseTracking(false);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int rows = (DMXGridRules::channels + columns(width) - 1) / columns(width);
        return rows * cellHeight + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {16 * (minWidth + gap), heightForWidth(16 * (minWidth + gap))}; }
    QSize minimumSizeHint() const override { return {minWidth, heightForWidth(minWidth)}; }

    QRect cellRect(int channel) const {
        const int w = width();
        const int n = columns(w);
        const int cw = std::min(maxWidth, std::max(minWidth, (w - gap * (n - 1)) / n));
        const int total = n * cw + gap * (n - 1);
        const int x0 = std::max(0, (w - total) / 2);
        const int index = channel - 1;
        return {x0 + (index % n) * (cw + gap), (index / n) * (cellHeight + gap), cw, cellHeight};
    }

    int channelAt(QPoint point) const {
        for (int c = 1; c <= DMXGridRules::channels; ++c)
            if (cellRect(c).contains(point)) return c;
        return 0;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        const QColor secondary = palette().color(QPalette::PlaceholderText);
        const QColor text = palette().color(QPalette::WindowText);
        QFont numberFont = font();
        numberFont.setPixelSize(8);
        QFont valueFont("monospace");
        valueFont.setStyleHint(QFont::Monospace);
        valueFont.setPixelSize(11);
        valueFont.setWeight(QFont::DemiBold);
        const auto& data = grid_.shown_.data;
        for (int c = 1; c <= DMXGridRules::channels; ++c) {
            const QRect rect = cellRect(c);
            const int value = DMXGridRules::value(data, c);
            QColor fill = accent;
            fill.setAlphaF(static_cast<float>(DMXGridRules::cellOpacity(value)));
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect), 3, 3);
            painter.fillPath(shape, fill);
            if (DMXGridRules::startsAt(c, grid_.owners_, grid_.fixtures_))
                painter.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), QColor(255, 165, 0));
            switch (DMXGridRules::outline(c, grid_.picked_, grid_.owners_)) {
            case DMXGridRules::Outline::picked:
                painter.setPen(QPen(Qt::yellow, 2));
                painter.drawPath(shape);
                break;
            case DMXGridRules::Outline::fixture:
                painter.setPen(QPen(QColor(255, 165, 0), 1));
                painter.drawPath(shape);
                break;
            case DMXGridRules::Outline::none: break;
            }
            const QRect top(rect.left(), rect.top() + 2, rect.width(), 10);
            const QRect bottom(rect.left(), rect.top() + 12, rect.width(), rect.height() - 13);
            painter.setFont(numberFont);
            painter.setPen(secondary);
            painter.drawText(top, Qt::AlignCenter, QString::number(c));
            painter.setFont(valueFont);
            painter.setPen(text);
            painter.drawText(bottom, Qt::AlignCenter, q(DMXGridRules::valueText(value)));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        if (const int c = channelAt(event->position().toPoint())) grid_.tap(c);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (const int c = channelAt(help->pos())) QToolTip::showText(help->globalPos(), grid_.cellTooltip(c), this);
            else QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    static int columns(int width) { return std::max(1, (width + gap) / (minWidth + gap)); }

    DMXGrid& grid_;
};

namespace {

QLabel* plain(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // sender and fixture names come from the network and files
    return label;
}

void makeSecondary(QLabel* label) {
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

}  // namespace

DMXGrid::DMXGrid(NetworkMonitor& net, UniverseKey key, std::optional<Feed> feed, std::optional<std::string> note,
                 QWidget* parent)
    : QWidget(parent), net_(net), key_(key), feed_(std::move(feed)), note_(std::move(note)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 0, 14, 10);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    note_label_ = plain(this);
    makeSecondary(note_label_);
    note_label_->setVisible(note_.has_value());
    if (note_) note_label_->setText(q(*note_));
    stack->addWidget(note_label_);

    auto* senders = new QWidget(this);
    auto* row = new QHBoxLayout(senders);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    hint_ = plain(senders);
    makeSecondary(hint_);
    row->addWidget(hint_);
    chipRow_ = new QHBoxLayout;
    chipRow_->setSpacing(8);
    row->addLayout(chipRow_);
    row->addStretch(1);
    count_ = plain(senders);
    makeSecondary(count_);
    row->addWidget(count_);
    stack->addWidget(senders);

    previewSlot_ = new QVBoxLayout;
    previewSlot_->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(previewSlot_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(2);
    cells_ = new DMXCells(*this, body);
    bodyLayout->addWidget(cells_);
    fixtureList_ = new QWidget(body);
    fixtureLayout_ = new QVBoxLayout(fixtureList_);
    fixtureLayout_->setContentsMargins(0, 8, 0, 0);
    fixtureLayout_->setSpacing(2);
    bodyLayout->addWidget(fixtureList_);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    stack->addWidget(scroll, 1);

    refresh();
}

void DMXGrid::setFeed(std::optional<Feed> feed) {
    feed_ = std::move(feed);
    refresh();
}

void DMXGrid::setNote(std::optional<std::string> note) {
    note_ = std::move(note);
    note_label_->setText(note_ ? q(*note_) : QString());
    note_label_->setVisible(note_.has_value());
}

void DMXGrid::setSourceID(std::optional<std::string> id) {
    sourceID_ = std::move(id);
    refresh();
}

void DMXGrid::tap(int channel) {
    if (channel < 1 || channel > DMXGridRules::channels) return;
    picked_ = DMXGridRules::tapped(picked_, channel);
    rebuildPreview();
    cells_->update();
}

void DMXGrid::refresh() {
    if (feed_) {
        shown_ = DMXGridRules::fromFeed(*feed_);
    } else {
        const bool nodeOutput = DMXGridRules::nodeOutputApplies(key_) && net_.nodeOutputActive(key_.number);
        shown_ = DMXGridRules::fromMonitor(net_.dmxSources(key_), sourceID_, nodeOutput);
    }
    fixtures_ = net_.patchFixtures(key_);
    owners_ = DMXGridRules::owners(fixtures_);

    const auto hint = DMXGridRules::hint(shown_.sources.empty(), feed_.has_value(), ClientMode::active(),
                                         shown_.nodeOutput);
    hint_->setVisible(hint.has_value());
    hint_->setText(hint ? q(*hint) : QString());
    count_->setText(q(DMXGridRules::countText(DMXGridRules::nonZeroCount(shown_.data))));
    rebuildChips();
    rebuildPreview();
    rebuildFixtures();
    cells_->update();
}

void DMXGrid::rebuildChips() {
    const auto now = clock().now();
    struct Chip {
        std::string id;
        QString name, ip, priority;
        bool live = false, selected = false;
    };
    std::vector<Chip> wanted;
    std::string signature;
    for (std::size_t i = 0; i < shown_.sources.size(); ++i) {
        const auto& source = shown_.sources[i];
        const auto priority = DMXGridRules::priorityText(key_.proto, source.priority);
        Chip chip{source.id, q(source.name), q(source.ip), priority ? q(*priority) : QString(),
                  DMXGridRules::isLive(source.lastSeen, now), shown_.selected == i};
        signature += source.id + '\x1f' + source.name + '\x1f' + source.ip + '\x1f' + priority.value_or("") +
                     (chip.live ? "L" : "-") + (chip.selected ? "S" : "-") + '\x1e';
        wanted.push_back(std::move(chip));
    }
    // Five redraws a second: the buttons are only rebuilt when what they show changed.
    if (signature == chipSignature_) return;
    chipSignature_ = signature;
    for (auto* chip : chips_) {
        chipRow_->removeWidget(chip);
        chip->deleteLater();
    }
    chips_.clear();
    for (const auto& chip : wanted) {
        auto* button = new QPushButton(this);
        button->setFlat(true);
        // The dot, the name, the address and the priority; a button draws its text plainly.
        QString label = QString::fromUtf8("\u25cf ") + chip.name + "  " + chip.ip;
        if (!chip.priority.isEmpty()) label += "  " + chip.priority;
        button->setText(label.replace(QLatin1Char('&'), QStringLiteral("&&")));  // no shortcut marks from names
        QFont font = button->font();
        font.setWeight(chip.selected ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
        button->setProperty("live", chip.live);
        button->setProperty("selected", chip.selected);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(chip.selected ? 0.18f : 0.0f);
        button->setStyleSheet(QString("QPushButton { padding: 3px 8px; border-radius: 6px; border: none; "
                                      "background: %1; color: %2; }")
                                  .arg(fill.name(QColor::HexArgb),
                                       palette().color(QPalette::WindowText).name()));
        button->setToolTip(chip.live ? "Aktiv" : QString());
        const std::string id = chip.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            sourceID_ = id;
            if (onSourceChosen) onSourceChosen(id);
            refresh();
        });
        chipRow_->addWidget(button);
        chips_.push_back(button);
    }
}

void DMXGrid::rebuildPreview() {
    if (preview_) {
        previewSlot_->removeWidget(preview_);
        preview_->hide();
        // The close button that may have called us still runs inside the old panel.
        preview_->deleteLater();
        preview_ = nullptr;
    }
    if (!picked_) return;
    std::optional<PatchFixture> fixture;
    if (const int owner = owners_[static_cast<std::size_t>(*picked_)]; owner >= 0)
        fixture = fixtures_[static_cast<std::size_t>(owner)];
    preview_ = new ChannelPreview(*picked_, std::move(fixture), shown_.data, [this] {
        picked_.reset();
        rebuildPreview();
        cells_->update();
    }, this);
    previewSlot_->addWidget(preview_);
}

void DMXGrid::rebuildFixtures() {
    std::string signature;
    for (const auto& fixture : fixtures_)
        signature += DMXGridRules::fixtureName(fixture) + '\x1f' + DMXGridRules::rangeText(fixture) + '\x1e';
    if (signature != fixtureSignature_) {
        fixtureSignature_ = signature;
        while (auto* item = fixtureLayout_->takeAt(0)) {
            if (auto* widget = item->widget()) widget->deleteLater();
            delete item;
        }
        fixtureValues_.clear();
        if (!fixtures_.empty()) {
            auto* heading = plain(fixtureList_);
            heading->setText("Lampen im Universum (Patch)");
            QFont bold = heading->font();
            bold.setWeight(QFont::DemiBold);
            heading->setFont(bold);
            makeSecondary(heading);
            fixtureLayout_->addWidget(heading);
        }
        for (const auto& fixture : fixtures_) {
            auto* row = new QWidget(fixtureList_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* name = plain(row);
            name->setText(q(DMXGridRules::fixtureName(fixture)));
            name->setFixedWidth(220);
            auto* range = plain(row);
            range->setText(q(DMXGridRules::rangeText(fixture)));
            range->setFixedWidth(70);
            makeSecondary(range);
            auto* values = plain(row);
            QFont mono("monospace");
            mono.setStyleHint(QFont::Monospace);
            values->setFont(mono);
            line->addWidget(name);
            line->addWidget(range);
            line->addWidget(values, 1);
            fixtureLayout_->addWidget(row);
            fixtureValues_.push_back(values);
        }
        fixtureList_->setVisible(!fixtures_.empty());
    }
    fixtureRows_.clear();
    for (std::size_t i = 0; i < fixtures_.size(); ++i) {
        const auto values = q(DMXGridRules::valuesText(fixtures_[i], shown_.data));
        fixtureValues_[i]->setText(values);
        fixtureRows_ << q(DMXGridRules::fixtureName(fixtures_[i])) + " | " + q(DMXGridRules::rangeText(fixtures_[i])) +
                            " | " + values;
    }
}

QString DMXGrid::noteText() const { return note_label_->isVisibleTo(this) ? note_label_->text() : QString(); }

QString DMXGrid::hintText() const { return hint_->isVisibleTo(this) ? hint_->text() : QString(); }

QString DMXGrid::countText() const { return count_->text(); }

QString DMXGrid::cellText(int channel) const {
    return QString::number(channel) + "\n" + q(DMXGridRules::valueText(DMXGridRules::value(shown_.data, channel)));
}

QString DMXGrid::cellTooltip(int channel) const {
    return q(DMXGridRules::tooltip(channel, shown_.data, owners_, fixtures_));
}

bool DMXGrid::cellStartsFixture(int channel) const { return DMXGridRules::startsAt(channel, owners_, fixtures_); }

DMXGridRules::Outline DMXGrid::cellOutline(int channel) const {
    return DMXGridRules::outline(channel, picked_, owners_);
}

QRect DMXGrid::cellRect(int channel) const { return cells_->cellRect(channel); }

QWidget* DMXGrid::cells() const { return cells_; }

QStringList DMXGrid::fixtureRows() const { return fixtureRows_; }

}  // namespace qv
