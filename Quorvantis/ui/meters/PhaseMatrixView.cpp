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
#include "Quorvantis/ui/meters/NumberText.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

// Grid rows: 0 heading, then per matrix row a divider and the values.
int matrixGridRow(int row) { return 2 + row * 2; }

}  // namespace

// One cell's widgets, kept across refreshes so a changing value can show its transition.
struct PhaseMatrixView::Cell {
    QWidget* widget = nullptr;
    NumberText* number = nullptr;
    QLabel* unit = nullptr;
    QLabel* range = nullptr;
};

PhaseMatrixView::Cell PhaseMatrixView::makeCell(const std::string& caption) {
    Cell cell;
    cell.widget = new QWidget;
    cell.widget->setObjectName(QStringLiteral("matrixCell"));
    cell.widget->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(cell.widget);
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
    // A value too wide for its column shrinks to 70 % before it is cut.
    cell.number = new NumberText(0.7);
    cell.number->setObjectName(QStringLiteral("cellNumber"));
    cell.number->setAlignment(Qt::AlignRight);
    auto font = cell.number->font();
    font.setPointSize(15);
    font.setWeight(QFont::DemiBold);
    cell.number->setFont(font);
    top->addWidget(cell.number, 0, Qt::AlignBaseline);
    cell.unit = new QLabel;
    cell.unit->setMinimumWidth(22);
    cell.unit->setStyleSheet(QStringLiteral("color: palette(mid);"));
    top->addWidget(cell.unit, 0, Qt::AlignBaseline);
    column->addLayout(top);
    cell.range = new QLabel;
    cell.range->setObjectName(QStringLiteral("cellRange"));
    cell.range->setAlignment(Qt::AlignRight);
    cell.range->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 9pt;"));
    column->addWidget(cell.range);
    return cell;
}

void PhaseMatrixView::fillCell(Cell& cell, int address) const {
    const auto& monitor = *monitor_;
    const auto unit = LiveExtremes::unitOf(address);
    const auto channel = LiveExtremes::channelOf(address);
    auto live = monitor.values().find(address);
    const auto value = ValueFormatter::format(
        live == monitor.values().end() ? std::nullopt : std::optional(live->second), unit, channel);
    const auto ext = LiveExtremes::extremes(monitor, source_, address, LiveExtremes::TimeRule::alwaysMeter);
    const auto severity = monitor.alarms().severity(address);

    QString colour = QStringLiteral("palette(text)");
    QString background;
    if (severity) {
        const bool red = *severity == AlarmSeverity::alarm;
        colour = red ? QStringLiteral("#d0302a") : QStringLiteral("#e08a00");
        background = red ? QStringLiteral("#matrixCell { background: rgba(208,48,42,36); }")
                         : QStringLiteral("#matrixCell { background: rgba(224,138,0,36); }");
    }
    if (cell.widget->styleSheet() != background) cell.widget->setStyleSheet(background);
    const auto numberStyle = QStringLiteral("color: %1;").arg(colour);
    if (cell.number->styleSheet() != numberStyle) cell.number->setStyleSheet(numberStyle);
    cell.number->setNumber(q(value.value));
    cell.unit->setText(q(value.unit));

    QStringList extremes;
    if (ext.min) extremes << QStringLiteral("↓ ") + q(ValueFormatter::format(ext.min, unit, channel).value);
    if (ext.max) extremes << QStringLiteral("↑ ") + q(ValueFormatter::format(ext.max, unit, channel).value);
    cell.range->setText(extremes.join(QStringLiteral("  ")));
    cell.widget->setToolTip(q(LiveExtremes::tooltip(monitor, source_, address)));
}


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
            const auto& address = row.cells[static_cast<std::size_t>(c)];
            if (!address) continue;
            auto found = cells_.find({r, c});
            if (found == cells_.end()) {
                const auto caption = row.channelCaptions.empty() ? std::string()
                                                                 : row.channelCaptions[static_cast<std::size_t>(c)];
                found = cells_.emplace(std::pair(r, c), makeCell(caption)).first;
                grid_->addWidget(found->second.widget, matrixGridRow(r), c + 1);
            }
            fillCell(found->second, *address);
        }
    }
}

PhaseMatrixView::~PhaseMatrixView() = default;

QWidget* PhaseMatrixView::cell(int row, int column) const {
    auto* item = grid_->itemAtPosition(matrixGridRow(row), column + 1);
    return item ? item->widget() : nullptr;
}

}  // namespace qv
