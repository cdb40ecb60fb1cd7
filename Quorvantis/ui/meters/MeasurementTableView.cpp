#include "Quorvantis/ui/meters/MeasurementTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/MeasurementTableRules.h"
#include "core/meters/UndeliveredValues.h"

namespace qv {

namespace {
enum MeasurementTableColumn { registerColumn, nameColumn, currentColumn, minColumn, maxColumn, chartColumn };

QTableWidgetItem* measurementTableItem(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
}  // namespace

MeasurementTableView::MeasurementTableView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), search_(new QLineEdit), offline_(new QLabel),
      copy_(new QPushButton(QString::fromUtf8(measurementtable::copyTitle))),
      reset_(new QPushButton(QString::fromUtf8(measurementtable::resetTitle))), table_(new QTableWidget) {
    search_->setPlaceholderText(QString::fromUtf8(measurementtable::searchPlaceholder));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(240);
    setSymbol(offline_, "bolt.horizontal.circle");
    offline_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    copy_->setToolTip(QString::fromUtf8(measurementtable::copyHelp));

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(10, 10, 10, 10);
    tools->addWidget(search_);
    tools->addStretch();
    tools->addWidget(offline_);
    tools->addWidget(copy_);
    tools->addWidget(reset_);

    QStringList titles;
    for (const auto& title : measurementtable::columnTitles()) titles << QString::fromStdString(title);
    table_->setColumnCount(static_cast<int>(titles.size()));
    table_->setHorizontalHeaderLabels(titles);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    auto* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(registerColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(chartColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    header->setMinimumSectionSize(60);
    // The two narrow columns are 60 wide, or as wide as their title needs in this font.
    const auto narrow = [header](const QString& title) {
        return std::max(60, header->fontMetrics().horizontalAdvance(title) + 16);
    };
    table_->setColumnWidth(registerColumn, narrow(titles[registerColumn]));
    table_->setColumnWidth(nameColumn, 240);
    table_->setColumnWidth(currentColumn, 130);
    table_->setColumnWidth(minColumn, 120);
    table_->setColumnWidth(maxColumn, 120);
    table_->setColumnWidth(chartColumn, narrow(titles[chartColumn]));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(tools);
    column->addWidget(table_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] { rebuildRows(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    connect(reset_, &QPushButton::clicked, this, [this] { monitor_->resetMinMax(); });
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    rebuildRows();
}

MeasurementTableView::~MeasurementTableView() = default;

void MeasurementTableView::copy() {
    const auto text = measurementtable::copyText(rows_, monitor_->values(), monitor_->notDelivered());
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void MeasurementTableView::rebuildRows() {
    rows_ = measurementtable::rows(search_->text().toStdString());
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        auto* address = measurementTableItem(QString::number(row.address), Qt::AlignLeft);
        address->setForeground(palette().color(QPalette::PlaceholderText));
        table_->setItem(r, registerColumn, address);
        table_->setItem(r, nameColumn, measurementTableItem(QString::fromStdString(row.name()), Qt::AlignLeft));
        for (const int c : {currentColumn, minColumn, maxColumn}) table_->setItem(r, c, measurementTableItem({}, Qt::AlignRight));
        // The switch that puts the quantity on the chart.
        auto* holder = new QWidget;
        auto* centre = new QHBoxLayout(holder);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->setAlignment(Qt::AlignCenter);
        auto* onChart = new QCheckBox;
        onChart->setObjectName(QStringLiteral("chartSwitch"));
        centre->addWidget(onChart);
        const int addressValue = row.address;
        connect(onChart, &QCheckBox::toggled, this, [this, addressValue](bool on) {
            auto selection = monitor_->chartSelection();
            if (on == static_cast<bool>(selection.count(addressValue))) return;
            if (on) {
                selection.insert(addressValue);
            } else {
                selection.erase(addressValue);
            }
            monitor_->setChartSelection(std::move(selection));
        });
        table_->setCellWidget(r, chartColumn, holder);
    }
    refresh();
}

void MeasurementTableView::refresh() {
    const auto& values = monitor_->values();
    const auto label = measurementtable::offlineLabel(monitor_->offlineText(), !values.empty());
    offline_->setVisible(label.has_value());
    if (label) offline_->setText(QString::fromStdString(*label));
    const bool online = monitor_->status().state == MeterStatus::State::online;
    const QColor text = palette().color(QPalette::Text);
    QColor faded = text;
    faded.setAlphaF(0.4f);
    QFont bold = table_->font();
    bold.setWeight(QFont::DemiBold);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        auto* current = table_->item(r, currentColumn);
        if (monitor_->notDelivered().count(row.address)) {
            current->setText(QString::fromUtf8(measurementtable::notDeliveredText));
            current->setToolTip(QString::fromStdString(UndeliveredValues::reason(row.address)));
            current->setForeground(palette().color(QPalette::PlaceholderText));
            current->setFont(table_->font());
        } else {
            current->setText(QString::fromStdString(measurementtable::cell(row, values)));
            current->setToolTip({});
            current->setForeground(online ? text : faded);
            current->setFont(bold);
        }
        table_->item(r, minColumn)->setText(QString::fromStdString(measurementtable::cell(row, monitor_->minValues())));
        table_->item(r, maxColumn)->setText(QString::fromStdString(measurementtable::cell(row, monitor_->maxValues())));
        if (auto* onChart = table_->cellWidget(r, chartColumn)->findChild<QCheckBox*>()) {
            const QSignalBlocker quiet(onChart);
            onChart->setChecked(monitor_->chartSelection().count(row.address) > 0);
        }
    }
}

}  // namespace qv
