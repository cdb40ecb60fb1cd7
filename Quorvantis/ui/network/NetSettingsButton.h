#pragma once
// The small gear button in the header of the lighting and network areas: it opens the network
// monitor's settings form in a popover anchored at the button, 380 points wide.
#include <QWidget>

#include "Quorvantis/ui/shell/LivePage.h"

class QToolButton;
class QFrame;

namespace qv {

class NetworkMonitor;
class NetMonitorSettingsForm;

class NetSettingsButton : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit NetSettingsButton(NetworkMonitor& net, QWidget* parent = nullptr);

    void refresh() override;
    // Opens the popover (as pressing the button does); closing it drops it and its form.
    void showSettings();

    QToolButton* button() const { return button_; }
    // The open popover and its form; none while closed.
    QFrame* popover() const { return popover_; }
    NetMonitorSettingsForm* form() const;

    static constexpr int popoverWidth = 380;

private:
    NetworkMonitor& net_;
    QToolButton* button_;
    QFrame* popover_ = nullptr;
};

}  // namespace qv
