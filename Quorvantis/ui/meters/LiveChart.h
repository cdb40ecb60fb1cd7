#pragma once
// The live chart of a meter: a header with the current value of each chosen value, a note when
// units are mixed, and a Qt chart with one line per chosen value over the chosen span (ending now),
// a min/max band where samples were merged, and under the pointer a dashed rule, a dot per value and
// a card with the nearest samples. It has no timer: it redraws on every change the monitor reports
// (once per poll) and when the pointer moves.
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/meters/ChartTooltip.h"
#include "platform/Clock.h"

class QLabel;
class QChart;
class QChartView;
class QHBoxLayout;
class QStackedLayout;

namespace qv {

class DeviceMonitor;
class LiveChartCanvas;

class LiveChart : public QWidget {
    Q_OBJECT
public:
    LiveChart(std::shared_ptr<DeviceMonitor> monitor, double window, int maxPointsPerSeries, QWidget* parent = nullptr);
    ~LiveChart() override;

    void setWindow(double seconds);
    // As the pointer resting over the chart at that date; none as the pointer leaving it.
    void setHoverDate(std::optional<Clock::WallTime> date);
    const std::optional<Clock::WallTime>& hoverDate() const { return hoverDate_; }

    // What the chart shows, for checks.
    bool showsEmptyState() const;
    std::vector<QString> headerTexts() const;  // name, then value, per chosen value
    QLabel* unitNote() const { return note_; }
    QChart* chart() const;
    const std::optional<ChartTooltip>& tooltip() const { return tooltip_; }

private:
    friend class LiveChartCanvas;
    void redraw();

    std::shared_ptr<DeviceMonitor> monitor_;
    double window_;
    int maxPoints_;
    std::optional<Clock::WallTime> hoverDate_;
    std::optional<ChartTooltip> tooltip_;
    ChangeSubscription subscription_;
    QStackedLayout* stack_;
    QWidget* empty_;
    QWidget* header_;
    QHBoxLayout* headerRow_;
    QLabel* note_;
    LiveChartCanvas* canvas_;
};

}  // namespace qv
