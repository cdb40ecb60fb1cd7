#pragma once
// The energy history of a group of meters and power boards over a day, a week or a free range of
// days: one line per distributor and gap-free run, the CSV export of the period (up to 31 days) and
// the state and limits of the energy archive. A load shows a progress indicator and can be
// cancelled; the answer of a load that a newer one superseded is dropped.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/ui/energy/EnergyRulesInQt.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QChartView;

namespace qv {

class EnergyHistorySheet : public QDialog {
    Q_OBJECT
public:
    using Span = EnergyHistoryRules::Span;
    using Quantity = EnergyHistoryRules::Quantity;

    EnergyHistorySheet(std::string title, std::optional<std::vector<std::string>> keys, QWidget* parent = nullptr);

    void setSpan(Span span);
    void setQuantity(Quantity quantity);
    void setDate(Clock::WallTime date);
    void setTour(Clock::WallTime from, Clock::WallTime to);
    void load();
    void cancelLoad();
    void exportCSV();
    void saveArchive();

    // What the sheet shows, for tests.
    EnergyRange range() const;
    bool loading() const { return loading_; }
    bool showsChart() const;
    QString bodyText() const;
    QString noteText() const;
    QString messageText() const;
    QString archiveText() const;
    bool csvEnabled() const;
    QChartView* chart() const { return chart_; }

signals:
    void loaded();

private:
    void loadArchive();
    void render();
    void renderArchive();

    std::string title_;
    std::optional<std::vector<std::string>> keys_;
    Span span_ = Span::day;
    Clock::WallTime date_, tourFrom_, tourTo_;
    Quantity quantity_ = Quantity::power;
    std::optional<EnergySeriesReply> reply_;
    std::optional<std::string> error_;
    bool loading_ = false;
    std::optional<EnergyArchiveStatus> archive_;
    std::optional<std::string> message_;
    LatestLoad loads_;

    QDateEdit* dateEdit_;
    QLabel* dateLabel_;
    QDateEdit* fromEdit_;
    QDateEdit* toEdit_;
    QWidget* tourBox_;
    QWidget* dateBox_;
    QComboBox* quantityBox_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPushButton* csv_;
    QChartView* chart_;
    QLabel* note_;
    QLabel* placeholder_;
    QLabel* message_label_;
    QWidget* archiveBox_;
    QLabel* archiveSummary_;
    QLabel* archiveProblem_;
    QLabel* clientText_;
    QWidget* limitsRow_;
    QSpinBox* retention_;
    QSpinBox* maxMB_;
    QLabel* retentionLabel_;
    QLabel* sizeLabel_;
    std::vector<QPushButton*> spanButtons_;
};

}  // namespace qv
