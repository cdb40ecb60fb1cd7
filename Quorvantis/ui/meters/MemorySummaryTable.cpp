// The "Übersicht" page: one row per loaded variable with count, minimum, mean and maximum;
// clicking a heading sorts by that column, absent values below every number.
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryResultPages.h"
#include "Quorvantis/ui/meters/MemorySummaryRules.h"

namespace qv {

namespace {

// An item that sorts by a number instead of its text.
class MemorySummaryItem : public QTableWidgetItem {
public:
    MemorySummaryItem(const QString& text, double key) : QTableWidgetItem(text), key_(key) {}
    bool operator<(const QTableWidgetItem& other) const override {
        if (const auto* item = dynamic_cast<const MemorySummaryItem*>(&other)) return key_ < item->key_;
        return QTableWidgetItem::operator<(other);
    }

private:
    double key_;
};

QString memorySummaryCell(const std::optional<double>& value, const std::string& unit,
                          const std::optional<Clock::WallTime>& time) {
    auto text = QString::fromStdString(memorysummary::valueText(value, unit));
    if (time) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch()).count();
        text += QStringLiteral("\n") + QLocale(QLocale::German, QLocale::Germany)
                                           .toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd.MM.yy, HH:mm"));
    }
    return text;
}

}  // namespace

QWidget* makeMemorySummaryPage(DeviceMemoryModel& model) {
    const auto rows = memorysummary::rows(model.loaded, model.series);
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 5);
    table->setObjectName(QStringLiteral("summaryTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Messgröße"), QStringLiteral("Werte"), QStringLiteral("Minimum"),
                                      QStringLiteral("Mittelwert"), QStringLiteral("Maximum")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        table->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(row.name)));
        auto* count = new MemorySummaryItem(german.toString(static_cast<qulonglong>(row.count)), static_cast<double>(row.count));
        auto* min = new MemorySummaryItem(memorySummaryCell(row.min, row.unit, row.minTime), MemorySummaryRow::sortKey(row.min));
        auto* mean = new MemorySummaryItem(memorySummaryCell(row.mean, row.unit, std::nullopt), MemorySummaryRow::sortKey(row.mean));
        auto* max = new MemorySummaryItem(memorySummaryCell(row.max, row.unit, row.maxTime), MemorySummaryRow::sortKey(row.max));
        int column = 1;
        for (auto* item : {count, min, mean, max}) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, column++, item);
        }
    }
    table->resizeRowsToContents();
    table->setColumnWidth(0, 180);
    table->setColumnWidth(1, 60);
    table->horizontalHeader()->setStretchLastSection(true);
    // Sorting only after filling, so rows start in the model's order with no sort order chosen.
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return table;
}

}  // namespace qv
