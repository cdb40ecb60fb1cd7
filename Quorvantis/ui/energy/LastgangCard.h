#pragma once
// The load-profile card: the 15-minute load profile of a group of meters and power boards (all of
// them without a key list) for today or yesterday, its peak, its gaps, the history sheet of the same
// group and the day's CSV export. It loads at once when shown and again every minute while shown;
// an answer that a newer load has superseded (another day chosen meanwhile) is dropped.
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/ui/energy/EnergyHistorySheet.h"
#include "Quorvantis/ui/energy/EnergyRulesInQt.h"

class QLabel;
class QPushButton;

namespace qv {

class LastgangChart;

class LastgangCard : public QFrame {
    Q_OBJECT
public:
    LastgangCard(std::string title, std::optional<std::vector<std::string>> keys, QWidget* parent = nullptr);
    ~LastgangCard() override;

    void setDay(int day);  // 0 today, 1 yesterday; loads the new day at once
    int day() const { return day_; }
    void load();
    void exportCSV();
    void openHistory();

    // What the card shows, for tests.
    QString peakText() const;
    QString gapText() const;
    QString bodyText() const;  // the placeholder or error line; empty while the chart shows
    QString messageText() const;
    bool showsChart() const;
    LastgangChart* chart() const { return chart_; }
    EnergyHistorySheet* historySheet() const { return sheet_; }

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    std::string title_;
    std::optional<std::vector<std::string>> keys_;
    std::optional<LastgangSeries> series_;
    std::optional<std::string> error_;
    std::optional<std::string> message_;
    int day_ = 0;
    LatestLoad loads_;
    std::optional<Clock::MonotonicTime> lastLoad_;
    QTimer refresh_;
    QPushButton* today_;
    QPushButton* yesterday_;
    QLabel* peak_;
    LastgangChart* chart_;
    QLabel* gaps_;
    QLabel* placeholder_;
    QLabel* message_label_;
    QPointer<EnergyHistorySheet> sheet_;
};

}  // namespace qv
