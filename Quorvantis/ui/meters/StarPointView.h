#pragma once
// The "Sternpunkt" tab of a meter's page: the phasor diagram of the turned voltages and currents
// with its legend, and four cards (star-point displacement with the lens, unbalance, neutral
// conductor, phase angles). Without voltage phasors only a placeholder. The page keeps nothing of
// its own: every publication of the monitor builds it again from the values (StarPointRules).
#include <QWidget>

#include <memory>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QScrollArea;

namespace qv {

class DeviceMonitor;
class InfoCard;
class PhasorDiagram;

class StarPointView : public QWidget {
    Q_OBJECT
public:
    explicit StarPointView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~StarPointView() override;

    // The shown page: the placeholder or the diagram with its cards.
    QWidget* page() const { return page_; }
    bool showsPlaceholder() const { return diagram_ == nullptr; }
    PhasorDiagram* diagram() const { return diagram_; }
    // The card with the title; none when not shown.
    InfoCard* card(const QString& title) const;
    // Every label text on the page, in creation order.
    QStringList texts() const;

private:
    void rebuild();
    QWidget* buildPage();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription subscription_;
    QScrollArea* scroll_;
    QWidget* holder_;
    QWidget* page_ = nullptr;
    PhasorDiagram* diagram_ = nullptr;
};

}  // namespace qv
