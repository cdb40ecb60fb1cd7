#include "Quorvantis/ui/meters/PhaseMatrixView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveExtremes.h"
#include "Quorvantis/ui/meters/LiveCard.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

// Grid rows: 0 heading, then per matrix row a divider and the values.
int matrixGridRow(int row) { return 2 + row * 2; }

QWidget* matrixCellWidget(const DeviceMonitor& monitor, MinMaxSource source, int address, const std::string& caption) {
    const auto unit = LiveExtremes::unitOf(address);
    const auto channel = LiveExtremes::channelOf(address);
    auto live = monitor.values().find(address);
    const auto value = ValueFormatter::format(
        live == monitor.values().end() ? std::nullopt : std::optional(live->second), unit, channel);
    const auto ext = LiveExtremes::extremes(monitor, source, address, LiveExtremes::TimeRule::alwaysMeter);
    const auto severity = monitor.alarms().severity(address);

    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("matrixCell"));
    QString colour = QStringLiteral("palette(text)");
    if (severity) {
        const bool red = *severity == AlarmSeverity::alarm;
        colour = red ? QStringLiteral("#d0302a") : QStringLiteral("#e08a00");
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(red ? QStringLiteral("#matrixCell { background: rgba(208,48,42,36); }")
                                : QStringLiteral("#matrixCell { background: rgba(224,138,0,36); }"));
    }
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(3);
    top->addStretch();
    if (!caption.empty()) {
        auto* label = new QLabel(q(caption));
        label->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 9pt;"));
        top->addWidget(label, 0, Qt::AlignBaseline);
    }
    auto* number = new QLabel(q(value.value));
    number->setObjectName(QStringLiteral("cellNumber"));
    auto font = number->font();
    font.setPointSize(15);
    font.setWeight(QFont::DemiBold);
    number->setFont(font);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    top->addWidget(number, 0, Qt::AlignBaseline);
    auto* unitLabel = new QLabel(q(value.unit));
    unitLabel->setMinimumWidth(22);
    unitLabel->setStyleSheet(QStringLiteral("color: palette(mid);"));
    top->addWidget(unitLabel, 0, Qt::AlignBaseline);
    column->addLayout(top);

    QStringList extremes;
    if (ext.min) extremes << QStringLiteral("↓ ") + q(ValueFormatter::format(ext.min, unit, channel).value);
    if (ext.max) extremes << QStringLiteral("↑ ") + q(ValueFormatter::format(ext.max, unit, channel).value);
    auto* range = new QLabel(extremes.join(QStringLiteral("  ")));
    range->setObjectName(QStringLiteral("cellRange"));
    range->setAlignment(Qt::AlignRight);
    range->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 9pt;"));
    column->addWidget(range);
    cell->setToolTip(q(LiveExtremes::tooltip(monitor, source, address)));
    return cell;
}

}  // namespace

PhaseMatrixView::PhaseMatrixView(std::shared_ptr<DeviceMonitor> monitor, MinMaxSource source, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), source_(source) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new LiveCard;
    outer->addWidget(card);
    auto* holder = new QWidget;
    grid_ = new QGridLayout(holder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(0);
    card->body()->addWidget(holder);

    const QStringList headings{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"), QStringLiteral("Σ / N")};
    const QStringList colours{QStringLiteral("#8b5a2b"), QStringLiteral("palette(text)"), QStringLiteral("grey"),
                              QStringLiteral("palette(mid)")};
    for (int c = 0; c < 4; ++c) {
        auto* heading = new QLabel(headings[c]);
        heading->setAlignment(Qt::AlignRight);
        heading->setContentsMargins(10, 6, 10, 6);
        heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colours[c]));
        grid_->addWidget(heading, 0, c + 1);
    }
    const auto& rows = LiveExtremes::matrixRows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        grid_->addWidget(divider, matrixGridRow(r) - 1, 0, 1, 5);
        auto* title = new QLabel(q(rows[static_cast<std::size_t>(r)].title));
        title->setMinimumWidth(110);
        title->setStyleSheet(QStringLiteral("color: palette(mid); font-weight: 500;"));
        grid_->addWidget(title, matrixGridRow(r), 0);
    }
    refresh();
}

void PhaseMatrixView::refresh() {
    const auto& rows = LiveExtremes::matrixRows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < 4; ++c) {
            if (auto* old = grid_->itemAtPosition(matrixGridRow(r), c + 1)) {
                auto* widget = old->widget();
                grid_->removeWidget(widget);
                delete widget;
            }
            const auto& address = row.cells[static_cast<std::size_t>(c)];
            if (!address) continue;
            const auto caption = row.channelCaptions.empty() ? std::string()
                                                             : row.channelCaptions[static_cast<std::size_t>(c)];
            grid_->addWidget(matrixCellWidget(*monitor_, source_, *address, caption), matrixGridRow(r), c + 1);
        }
    }
}

QWidget* PhaseMatrixView::cell(int row, int column) const {
    auto* item = grid_->itemAtPosition(matrixGridRow(row), column + 1);
    return item ? item->widget() : nullptr;
}

}  // namespace qv
