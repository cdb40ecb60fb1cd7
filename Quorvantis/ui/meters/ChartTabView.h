#pragma once
// The "Diagramm" tab of a meter's page: on the left the chartable values by group, each with a
// switch bound to the meter's chart selection; on the right the span choice ("chartWindow"), the
// buttons "Auswahl leeren" and "Verlauf löschen", and the live chart.
#include <QWidget>

#include <map>
#include <memory>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace qv {

class DeviceMonitor;
class LiveChart;

class ChartTabView : public QWidget {
    Q_OBJECT
public:
    explicit ChartTabView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~ChartTabView() override;

    LiveChart* chart() const { return chart_; }
    QCheckBox* switchFor(int address) const;
    QButtonGroup* spans() const { return spans_; }
    QPushButton* clearSelectionButton() const { return clearSelection_; }
    QPushButton* clearHistoryButton() const { return clearHistory_; }

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription subscription_;
    std::map<int, QCheckBox*> switches_;
    QButtonGroup* spans_;
    QPushButton* clearSelection_;
    QPushButton* clearHistory_;
    LiveChart* chart_;
};

}  // namespace qv
