#pragma once
// The "Übersicht" tab of a meter's page: the meter's values at a glance in one card per kind of
// quantity, the mains card and the energy card, a hint below; over it the placeholder panel while
// the meter holds no values. A click on a value adds it to the chart selection or takes it out.
#include <QWidget>

#include <memory>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QGridLayout;
class QLabel;

namespace qv {

class DeviceMonitor;
class MeasurementCard;
class PlaceholderOverlay;

class OverviewView : public QWidget {
    Q_OBJECT
public:
    explicit OverviewView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~OverviewView() override;

    const std::vector<MeasurementCard*>& cards() const { return cards_; }
    PlaceholderOverlay* placeholder() const { return placeholder_; }
    bool showsPlaceholder() const;
    // Whether the cards are greyed as last known values of a stopped meter.
    bool showsStale() const;
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layOutCards();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription subscription_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<MeasurementCard*> cards_;
    PlaceholderOverlay* placeholder_;
    int columns_ = 0;
};

}  // namespace qv
