#include "Quorvantis/ui/meters/ChartTabView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/LiveChart.h"
#include "Quorvantis/ui/meters/LiveChartRules.h"

namespace qv {

ChartTabView::ChartTabView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), spans_(new QButtonGroup(this)),
      clearSelection_(new QPushButton(QStringLiteral("Auswahl leeren"))),
      clearHistory_(new QPushButton(QStringLiteral("Verlauf löschen"))),
      chart_(new LiveChart(monitor_, livechart::storedSpan(), livechart::maxPointsPerSeries)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    outer->addWidget(split);

    // The value list: a section per group, a switch per value labelled with its channel.
    auto* list = new QWidget;
    auto* sections = new QVBoxLayout(list);
    sections->setContentsMargins(10, 10, 10, 10);
    for (const auto group : livechart::groups()) {
        auto* heading = new QLabel(QString::fromStdString(std::string(title(group))));
        heading->setStyleSheet(QStringLiteral("font-weight: 600; color: palette(mid);"));
        sections->addWidget(heading);
        for (const auto& value : livechart::rows(group)) {
            auto* box = new QCheckBox(QString::fromStdString(value.channel));
            box->setToolTip(QString::fromStdString(value.name()));
            const int address = value.address;
            connect(box, &QCheckBox::toggled, this, [this, address](bool on) {
                auto selection = monitor_->chartSelection();
                if (on == selection.count(address) > 0) return;
                if (on) selection.insert(address);
                else selection.erase(address);
                monitor_->setChartSelection(std::move(selection));
            });
            switches_[address] = box;
            sections->addWidget(box);
        }
    }
    sections->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(200);
    scroll->setMaximumWidth(300);
    split->addWidget(scroll);

    // The chart column: span, the two buttons, the chart.
    auto* right = new QWidget;
    right->setMinimumWidth(400);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* controls = new QHBoxLayout;
    auto* segments = new QWidget;
    segments->setAccessibleName(QStringLiteral("Zeitraum"));
    segments->setFixedWidth(300);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    spans_->setExclusive(true);
    const int stored = livechart::storedSpan();
    for (const auto& span : livechart::spans) {
        auto* segment = new QPushButton(QString::fromUtf8(span.label));
        segment->setCheckable(true);
        segment->setChecked(span.seconds == stored);  // a stored span outside the four highlights none
        spans_->addButton(segment, span.seconds);
        segmentRow->addWidget(segment);
    }
    if (spans_->checkedButton() == nullptr) spans_->setExclusive(false);
    connect(spans_, &QButtonGroup::idClicked, this, [this](int seconds) {
        spans_->setExclusive(true);
        if (auto* button = spans_->button(seconds)) button->setChecked(true);
        livechart::storeSpan(seconds);
        chart_->setWindow(seconds);
    });
    controls->addWidget(segments);
    controls->addStretch();
    controls->addWidget(clearSelection_);
    controls->addWidget(clearHistory_);
    connect(clearSelection_, &QPushButton::clicked, this, [this] { monitor_->setChartSelection({}); });
    connect(clearHistory_, &QPushButton::clicked, this, [this] { monitor_->clearHistory(); });
    column->addLayout(controls);
    column->addWidget(chart_, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 800});

    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    refresh();
}

ChartTabView::~ChartTabView() = default;

QCheckBox* ChartTabView::switchFor(int address) const {
    const auto found = switches_.find(address);
    return found == switches_.end() ? nullptr : found->second;
}

void ChartTabView::refresh() {
    const auto& selection = monitor_->chartSelection();
    for (auto& [address, box] : switches_) {
        const bool on = selection.count(address) > 0;
        if (box->isChecked() != on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
    clearSelection_->setEnabled(!selection.empty());
}

}  // namespace qv
