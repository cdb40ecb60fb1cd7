#include "Quorvantis/ui/meters/LiveView.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGraphicsColorizeEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/PhasorSet.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/ui/meters/LiveCard.h"
#include "Quorvantis/ui/meters/LiveKPIStrip.h"
#include "Quorvantis/ui/meters/MinMaxPanel.h"
#include "Quorvantis/ui/meters/PhaseMatrixView.h"
#include "Quorvantis/ui/meters/PhasorDiagram.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

namespace {

QWidget* liveValueLine(const LiveFigures::Line& line) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(q(line.title));
    title->setObjectName(QStringLiteral("lineTitle"));
    title->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto* value = new QLabel(q(line.value));
    value->setObjectName(QStringLiteral("lineValue"));
    value->setStyleSheet(QStringLiteral("font-weight: 500;"));
    layout->addWidget(title);
    layout->addWidget(value);
    layout->addStretch();
    return row;
}

}  // namespace

LiveView::LiveView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), stack_(new QStackedLayout(this)), emptyTitle_(new QLabel),
      connect_(new QPushButton(QStringLiteral("Verbinden"))), clockTimer_(new QTimer(this)), stale_(new QLabel),
      greyed_(new QWidget) {
    // Empty state.
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto font = emptyTitle_->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setWeight(QFont::DemiBold);
    emptyTitle_->setFont(font);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle_);
    auto* description = new QLabel(QStringLiteral("Die Live-Ansicht braucht eine laufende Verbindung."));
    description->setAlignment(Qt::AlignCenter);
    description->setStyleSheet(QStringLiteral("color: palette(mid);"));
    emptyLayout->addWidget(description);
    connect_->setDefault(true);
    emptyLayout->addWidget(connect_, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    connect(connect_, &QPushButton::clicked, this, [this] { monitor_->start(); });
    stack_->addWidget(empty);

    // The page.
    auto* scroll = scroll_ = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    stale_->setObjectName(QStringLiteral("staleNotice"));
    stale_->setStyleSheet(QStringLiteral("color: #e08a00; font-weight: 600;"));
    column->addWidget(stale_);
    column->addWidget(greyed_);
    column->addStretch();
    auto* sections = new QVBoxLayout(greyed_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    sections->addWidget(makeHeader());
    strip_ = new LiveKPIStrip(monitor_);
    sections->addWidget(strip_);
    auto* middle = middle_ = new QBoxLayout(QBoxLayout::LeftToRight);
    middle->setSpacing(12);
    row_extremes_ = new QVBoxLayout;
    middle->addLayout(row_extremes_, 1);
    auto* sideHolder = sideHolder_ = new QWidget;
    sideHolder->setFixedWidth(300);
    side_ = new QVBoxLayout(sideHolder);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->setSpacing(12);
    middle->addWidget(sideHolder, 0, Qt::AlignTop);
    sections->addLayout(middle);
    panelHolder_ = new QVBoxLayout;
    sections->addLayout(panelHolder_);
    scroll->setWidget(page);
    stack_->addWidget(scroll);

    rebuildExtremes();
    connect(clockTimer_, &QTimer::timeout, this,
            [this] { clock_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    clockTimer_->start(1000);
    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    alarmsSubscription_ = ChangeRelay::on(monitor_->alarms().onChange)->observe([this] { refresh(); });
    refresh();
}

LiveView::~LiveView() = default;

void LiveView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidth();
}

// A narrow window stacks what would otherwise stand side by side, so nothing is cut at the side.
void LiveView::fitWidth() {
    if (!scroll_ || !matrix_) return;
    const int room = scroll_->viewport()->width() - 28;
    strip_->fitWidth(room);
    const bool sideBySide = matrix_->minimumSizeHint().width() + 12 + sideHolder_->width() <= room;
    middle_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QWidget* LiveView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    clock_ = new QLabel(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    clock_->setObjectName(QStringLiteral("clock"));
    auto font = clock_->font();
    font.setPointSize(17);
    font.setWeight(QFont::DemiBold);
    clock_->setFont(font);
    row->addWidget(clock_);
    dot_ = new StatusDot(monitor_->status());
    row->addWidget(dot_);
    name_ = new QLabel;
    name_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(name_);
    row->addStretch();
    if (monitor_->profile().isJanitzaNative) {
        auto* label = new QLabel(QStringLiteral("Min/Max:"));
        label->setStyleSheet(QStringLiteral("color: palette(mid);"));
        row->addWidget(label);
        picker_ = new QButtonGroup(this);
        auto* segments = new QHBoxLayout;
        segments->setSpacing(0);
        auto tooltipFor = [](MinMaxSource source) {
            return source == MinMaxSource::app
                       ? QStringLiteral("Extremwerte seit Verbindungsaufbau in der App")
                       : QStringLiteral("Extremwerte aus dem Gerätespeicher (seit dem letzten Löschen im Gerät), "
                                        "mit Zeitpunkt im Tooltip");
        };
        const auto stored = LiveFigures::storedSource();
        for (auto source : {MinMaxSource::device, MinMaxSource::app}) {
            auto* segment = new QPushButton(q(LiveFigures::rawValue(source)));
            segment->setCheckable(true);
            segment->setChecked(source == stored);
            segment->setToolTip(tooltipFor(stored));
            picker_->addButton(segment, static_cast<int>(source));
            segments->addWidget(segment);
        }
        connect(picker_, &QButtonGroup::idClicked, this, [this, tooltipFor](int id) {
            const auto source = static_cast<MinMaxSource>(id);
            LiveFigures::storeSource(source);
            for (auto* button : picker_->buttons()) button->setToolTip(tooltipFor(source));
            rebuildExtremes();
        });
        row->addLayout(segments);
    }
    auto* fullScreen = new QPushButton(QStringLiteral("⤢"));
    fullScreen->setToolTip(QStringLiteral("Vollbild"));
    connect(fullScreen, &QPushButton::clicked, this, [this] {
        auto* top = window();
        if (!top || !top->isWindow()) return;
        if (top->isFullScreen()) {
            top->showNormal();
        } else {
            top->showFullScreen();
        }
    });
    row->addWidget(fullScreen);
    return header;
}

MinMaxSource LiveView::effectiveSource() const {
    return LiveFigures::effectiveSource(monitor_->profile().isJanitzaNative, LiveFigures::storedSource());
}

bool LiveView::showsEmptyState() const { return stack_->currentIndex() == 0; }

void LiveView::rebuildExtremes() {
    delete matrix_;
    delete panel_;
    matrix_ = new PhaseMatrixView(monitor_, effectiveSource());
    row_extremes_->addWidget(matrix_, 0, Qt::AlignTop);
    panel_ = new MinMaxPanel(monitor_, effectiveSource());
    panelHolder_->addWidget(panel_);
}

void LiveView::rebuildSide() {
    while (auto* item = side_->takeAt(0)) {
        if (item->widget() && item->widget() != phasors_) delete item->widget();
        delete item;
    }
    const auto& values = monitor_->values();
    if (auto set = phasorSet(values)) {
        auto* card = new LiveCard(q(LiveFigures::phasorTitle(values)));
        card->setObjectName(QStringLiteral("liveCard"));
        auto* diagram = new PhasorDiagram;
        diagram->setPhasors(set);
        card->body()->addWidget(diagram);
        for (const auto& line : LiveFigures::phasorLines(values)) card->body()->addWidget(liveValueLine(line));
        side_->addWidget(card);
    }
    if (!monitor_->subMeters().meters().empty()) side_->addWidget(subMeterCard());
    auto* energy = new LiveCard(QStringLiteral("Energiezähler Σ"));
    for (const auto& line : LiveFigures::energyLines(values)) energy->body()->addWidget(liveValueLine(line));
    side_->addWidget(energy);
}

QWidget* LiveView::subMeterCard() const {
    auto* card = new LiveCard(QStringLiteral("Zwischenzähler"));
    card->setObjectName(QStringLiteral("liveCard"));
    const auto rows = LiveFigures::subMeterRows(monitor_->subMeters().meters(), monitor_->values(), clock().now());
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* dot = new QLabel;
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(row.running ? QStringLiteral("background: #2ea44f; border-radius: 3px;")
                                       : QStringLiteral("background: palette(mid); border-radius: 3px;"));
        line->addWidget(dot, 0, Qt::AlignVCenter);
        auto* name = new QLabel(q(row.name));
        name->setObjectName(QStringLiteral("subMeterName"));
        line->addWidget(name, 0, Qt::AlignBaseline);
        line->addStretch();
        auto* energy = new QLabel(q(row.energy));
        energy->setObjectName(QStringLiteral("subMeterEnergy"));
        auto font = energy->font();
        font.setPointSize(12);
        font.setWeight(QFont::DemiBold);
        energy->setFont(font);
        line->addWidget(energy, 0, Qt::AlignBaseline);
        card->body()->addLayout(line);
        if (row.caption) {
            auto* caption = new QLabel(q(*row.caption));
            caption->setObjectName(QStringLiteral("subMeterCaption"));
            caption->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 9pt;"));
            card->body()->addWidget(caption);
        }
    }
    return card;
}

void LiveView::refresh() {
    const bool empty = monitor_->values().empty();
    stack_->setCurrentIndex(empty ? 0 : 1);
    if (empty) {
        emptyTitle_->setText(q(LiveFigures::emptyTitle(*monitor_)));
        connect_->setVisible(LiveFigures::offersConnect(*monitor_));
        return;
    }
    dot_->setStatus(monitor_->status());
    name_->setText(q(monitor_->device().name));
    const auto notice = LiveFigures::staleNotice(*monitor_, clock().now());
    stale_->setVisible(notice.has_value());
    stale_->setText(notice ? QStringLiteral("⚡ ") + q(*notice) : QString());
    if (notice && !greyed_->graphicsEffect()) {
        auto* effect = new QGraphicsColorizeEffect;
        effect->setColor(Qt::gray);
        effect->setStrength(1.0);
        greyed_->setGraphicsEffect(effect);
        greyed_->setWindowOpacity(0.45);
    } else if (!notice && greyed_->graphicsEffect()) {
        greyed_->setGraphicsEffect(nullptr);
    }
    strip_->refresh();
    matrix_->refresh();
    panel_->refresh();
    rebuildSide();
    fitWidth();
}

QStringList LiveView::sideTexts() const {
    QStringList out;
    for (int i = 0; i < side_->count(); ++i) {
        auto* card = side_->itemAt(i)->widget();
        if (!card) continue;
        for (auto* label : card->findChildren<QLabel*>())
            if (!label->objectName().isEmpty()) out << label->text();
    }
    return out;
}

}  // namespace qv
