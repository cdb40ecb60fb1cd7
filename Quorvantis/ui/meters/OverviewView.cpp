#include "Quorvantis/ui/meters/OverviewView.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveFigures.h"
#include "Quorvantis/ui/meters/MeasurementCard.h"
#include "Quorvantis/ui/meters/OverviewRules.h"
#include "Quorvantis/ui/meters/PlaceholderOverlay.h"
#include "core/meters/JanitzaRegisterMap.h"

namespace qv {

namespace {
constexpr int overviewCardMinWidth = 270;
constexpr int overviewCardSpacing = 14;
}  // namespace

OverviewView::OverviewView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), grid_(new QWidget), gridLayout_(new QGridLayout(grid_)),
      placeholder_(new PlaceholderOverlay(monitor_)) {
    using Style = MeasurementCard::LabelStyle;
    for (const auto group : overview::cardGroups())
        cards_.push_back(new MeasurementCard(QString::fromStdString(std::string(title(group))), overview::icon(group),
                                             JanitzaRegisterMap::measurements(group), monitor_, Style::channel));
    cards_.push_back(new MeasurementCard(QString::fromUtf8(overview::gridTitle), overview::gridIcon,
                                         JanitzaRegisterMap::measurements(MeasureGroup::grid), monitor_, Style::channel));
    cards_.push_back(new MeasurementCard(QString::fromUtf8(overview::energyTitle), overview::energyIcon,
                                         overview::energyValues(), monitor_, Style::group));

    gridLayout_->setContentsMargins(16, 16, 16, 16);
    gridLayout_->setSpacing(overviewCardSpacing);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(grid_);
    auto* hint = new QLabel(QString::fromUtf8(overview::hint));
    hint->setStyleSheet(QStringLiteral("color: palette(midlight); font-size: 11px;"));
    hint->setContentsMargins(16, 0, 16, 0);
    column->addWidget(hint);
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The panel lies over the scroll view, centred.
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scroll, 0, 0);
    stack->addWidget(placeholder_, 0, 0, Qt::AlignCenter);
    layOutCards();
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    refresh();
}

OverviewView::~OverviewView() = default;

bool OverviewView::showsPlaceholder() const { return !placeholder_->isHidden(); }

bool OverviewView::showsStale() const { return grid_->graphicsEffect() != nullptr; }

void OverviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutCards();
}

void OverviewView::layOutCards() {
    // As many columns of at least 270 as fit beside each other.
    const int room = std::max(width() - 32 - 20, overviewCardMinWidth);  // margins and a scroll bar
    const int columns = std::max(1, (room + overviewCardSpacing) / (overviewCardMinWidth + overviewCardSpacing));
    if (columns == columns_) return;
    columns_ = columns;
    for (auto* card : cards_) gridLayout_->removeWidget(card);
    for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < cards_.size(); ++i)
        gridLayout_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c) gridLayout_->setColumnStretch(c, 1);
}

void OverviewView::refresh() {
    placeholder_->setVisible(monitor_->values().empty());
    // A stopped meter's cards keep its last values, greyed as such.
    const bool stale = !monitor_->values().empty() && LiveFigures::staleNotice(*monitor_, clock().now()).has_value();
    if (stale && !grid_->graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect;
        fade->setOpacity(0.45);
        grid_->setGraphicsEffect(fade);
    } else if (!stale && grid_->graphicsEffect()) {
        grid_->setGraphicsEffect(nullptr);
    }
}

}  // namespace qv
