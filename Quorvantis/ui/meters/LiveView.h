#pragma once
// The live page of one meter, the first tab of its page: a header with clock, status, name, the
// choice of where the extremes come from and a full-screen button; the key figures; the phase
// matrix beside the phasor and energy cards; the min/max panel. Without values an empty state with
// a connect button; a meter that is not online but still holds values is greyed with a notice.
// Redraws whenever the monitor or its alarm engine reports a change.
#include <QWidget>

#include <memory>

#include "Quorvantis/meters/LiveFigures.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QBoxLayout;
class QButtonGroup;
class QScrollArea;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace qv {

class DeviceMonitor;
class LiveKPIStrip;
class MinMaxPanel;
class PhaseMatrixView;
class PhasorDiagram;
class StatusDot;

class LiveView : public QWidget {
    Q_OBJECT
public:
    explicit LiveView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~LiveView() override;

    bool showsEmptyState() const;
    QLabel* emptyTitle() const { return emptyTitle_; }
    QPushButton* connectButton() const { return connect_; }
    QButtonGroup* sourcePicker() const { return picker_; }  // none for foreign profiles
    QLabel* staleNotice() const { return stale_; }
    LiveKPIStrip* strip() const { return strip_; }
    PhaseMatrixView* matrix() const { return matrix_; }
    MinMaxPanel* minMaxPanel() const { return panel_; }
    MinMaxSource effectiveSource() const;
    // The side column's card titles and lines, top to bottom (for checks).
    QStringList sideTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitWidth();
    void rebuildExtremes();
    void rebuildSide();
    QWidget* subMeterCard() const;
    QWidget* makeHeader();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription monitorSubscription_;
    ChangeSubscription alarmsSubscription_;
    QStackedLayout* stack_;
    QLabel* emptyTitle_;
    QPushButton* connect_;
    QLabel* clock_ = nullptr;
    QTimer* clockTimer_;
    StatusDot* dot_ = nullptr;
    QLabel* name_ = nullptr;
    QButtonGroup* picker_ = nullptr;
    QLabel* stale_;
    QWidget* greyed_;
    LiveKPIStrip* strip_ = nullptr;
    QVBoxLayout* row_extremes_ = nullptr;  // holds the matrix
    QVBoxLayout* panelHolder_ = nullptr;
    PhaseMatrixView* matrix_ = nullptr;
    MinMaxPanel* panel_ = nullptr;
    QVBoxLayout* side_ = nullptr;
    QWidget* sideHolder_ = nullptr;
    QBoxLayout* middle_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PhasorDiagram* phasors_ = nullptr;
};

}  // namespace qv
