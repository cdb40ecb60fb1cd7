#include "Quorvantis/ui/powerboards/RackDetail.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>

#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/powerboards/ChannelDetail.h"
#include "Quorvantis/ui/powerboards/ChannelGrid.h"
#include "Quorvantis/ui/powerboards/InputChart.h"
#include "Quorvantis/ui/powerboards/InputPanel.h"
#include "Quorvantis/ui/powerboards/StatusBadges.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

namespace R = TovrelindaxViewRules;
using T = TovrelindaxViewTint;

QLabel* rackDetailSecondary(const std::string& text, bool caption) {
    auto* label = new QLabel(q(text));
    label->setStyleSheet(tovrelindaxColourStyle(T::secondary));
    if (caption) {
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
    }
    return label;
}

// A line with its symbol in front, in its colour.
QLabel* rackDetailLine(const R::Line& line) {
    const auto standIn = symbolStandIn(line.symbol);
    auto* label = new QLabel((standIn.isEmpty() ? QString() : standIn + QLatin1Char(' ')) + q(line.text));
    setSymbol(label, line.symbol);
    label->setWordWrap(true);
    label->setStyleSheet(tovrelindaxColourStyle(line.tint));
    return label;
}

// The time of day of the last answer in the user's locale, without the date.
std::string rackDetailTime(Clock::WallTime time) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(millis).time(), QStringLiteral("HH:mm:ss")).toStdString();
}

}  // namespace

RackDetail::RackDetail(const TovrelindaxStore::RackState& state, QWidget* parent)
    : QScrollArea(parent), state_(state) {
    setObjectName(QStringLiteral("rackDetail"));
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    rebuild();
}

void RackDetail::setState(const TovrelindaxStore::RackState& state) {
    state_ = state;
    const int scrolled = verticalScrollBar()->value();
    rebuild();
    verticalScrollBar()->setValue(scrolled);
    if (sheet_) fillSheet();  // an open sheet follows the live values
}

void RackDetail::rebuild() {
    const bool fresh = R::isFresh(state_.rack, clock().now());
    const auto problems = state_.problems();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);

    // Header: names on the left, addresses on the right.
    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(q(state_.rack.displayName()));
    name->setObjectName(QStringLiteral("name"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    name->setFont(big);
    names->addWidget(name);
    names->addWidget(rackDetailSecondary(R::detailSubtitle(state_.rack), false));
    header->addLayout(names);
    header->addStretch();
    auto* addresses = new QVBoxLayout;
    addresses->setSpacing(2);
    for (const auto& text : {R::addressLine(state_.rack), R::firmwareLine(state_.rack)}) {
        auto* line = rackDetailSecondary(text, true);
        line->setAlignment(Qt::AlignRight);
        addresses->addWidget(line);
    }
    header->addLayout(addresses);
    column->addLayout(header);

    if (const auto line = R::reachability(state_, fresh, rackDetailTime(state_.rack.lastSeen))) {
        auto* label = rackDetailLine(*line);
        label->setObjectName(QStringLiteral("reachability"));
        column->addWidget(label);
    }
    column->addWidget(new StatusBadges(state_));

    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(14);
    auto* panel = new InputPanel(state_);
    panel->setMaximumWidth(420);
    inputs->addWidget(panel, 1, Qt::AlignTop);
    auto* chart = new InputChart(state_.inputHistory);
    chart->setMinimumWidth(300);
    inputs->addWidget(chart, 1, Qt::AlignTop);
    column->addLayout(inputs);

    if (!problems.empty()) {
        auto* box = new QGroupBox(QStringLiteral("Meldungen"));
        box->setObjectName(QStringLiteral("problems"));
        setSymbol(box, "bell");
        auto* lines = new QVBoxLayout(box);
        lines->setSpacing(4);
        for (const auto& problem : problems)
            lines->addWidget(rackDetailLine({problem, "exclamationmark.triangle.fill", T::orange}));
        column->addWidget(box);
    }

    switch_ = nullptr;
    grid_ = nullptr;
    if (state_.data) {
        auto* head = new QHBoxLayout;
        auto* count = new QLabel(q(R::channelCount(*state_.data)));
        count->setObjectName(QStringLiteral("channelCount"));
        count->setStyleSheet(QStringLiteral("font-weight: 600;"));
        head->addWidget(count, 0, Qt::AlignVCenter);
        auto* sum = rackDetailSecondary(R::channelSum(*state_.data), false);
        sum->setObjectName(QStringLiteral("channelSum"));
        head->addWidget(sum, 0, Qt::AlignVCenter);
        head->addStretch();
        switch_ = new QCheckBox(q(R::onlyProblemsSwitch));
        switch_->setChecked(onlyProblems_);
        connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
            onlyProblems_ = on;
            // After the click: the switch that reports it is replaced by the redraw.
            QMetaObject::invokeMethod(this, [this] { setState(state_); }, Qt::QueuedConnection);
        });
        head->addWidget(switch_, 0, Qt::AlignVCenter);
        column->addLayout(head);
        grid_ = new ChannelGrid(*state_.data, onlyProblems_);
        connect(grid_, &ChannelGrid::selected, this, [this](qint64 number) {
            QMetaObject::invokeMethod(this, [this, number] { selectChannel(number); }, Qt::QueuedConnection);
        });
        column->addWidget(grid_);
    } else if (fresh) {
        auto* loading = new QHBoxLayout;
        auto* busy = new QProgressBar;
        busy->setRange(0, 0);
        busy->setMaximumWidth(120);
        loading->addWidget(busy);
        auto* text = new QLabel(q(R::loadingChannels));
        text->setObjectName(QStringLiteral("loading"));
        loading->addWidget(text);
        loading->addStretch();
        column->addLayout(loading);
    }
    setWidget(content);  // the previous content goes
}

void RackDetail::selectChannel(std::optional<std::int64_t> number) {
    selectedChannel_ = number;
    if (!number) {
        if (sheet_) {
            auto* closing = sheet_;
            sheet_ = nullptr;
            closing->hide();
            closing->deleteLater();
        }
        return;
    }
    if (!sheet_) {
        sheet_ = new QDialog(this);
        sheet_->setWindowModality(Qt::WindowModal);
        new QVBoxLayout(sheet_);
        sheet_->layout()->setContentsMargins(0, 0, 0, 0);
        // Escape and "Schließen" close the sheet; closing clears the selection.
        connect(sheet_, &QDialog::finished, this, [this] {
            QMetaObject::invokeMethod(this, [this] { selectChannel(std::nullopt); }, Qt::QueuedConnection);
        });
    }
    fillSheet();
    sheet_->show();
}

void RackDetail::fillSheet() {
    auto* layout = sheet_->layout();
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!state_.data || !selectedChannel_) return;  // no reading: an empty sheet
    const Tovrelindax::Channel* channel = nullptr;
    for (const auto& c : state_.data->channels)
        if (c.number == *selectedChannel_) {
            channel = &c;
            break;
        }
    if (!channel) return;  // no such channel in the reading: an empty sheet
    const auto found = state_.channelHistory.find(*selectedChannel_);
    static const std::vector<TovrelindaxStore::Sample> none;
    auto* detail = new ChannelDetail(state_.rack.displayName(), *channel,
                                     found != state_.channelHistory.end() ? found->second : none);
    connect(detail, &ChannelDetail::dismissed, sheet_, &QDialog::reject);
    layout->addWidget(detail);
}

}  // namespace qv
