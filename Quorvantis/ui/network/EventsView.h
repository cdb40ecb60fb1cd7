#pragma once
// The network event log page: a header with the number of events and the button "Leeren", then
// one line per event in the monitor's order (newest first) with its level symbol, time of day and
// text. "Leeren" empties the log through the monitor (on a client: asks the server to).
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;

class EventsView : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit EventsView(NetworkMonitor& net, QWidget* parent = nullptr);

    void refresh() override;

    QLabel* counter() const { return counter_; }
    QPushButton* clearButton() const { return clear_; }
    // The event lines shown, top to bottom (each carries its event's id in the property "eventId").
    QList<QWidget*> lines() const;

private:
    NetworkMonitor& net_;
    QLabel* counter_;
    QPushButton* clear_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    std::vector<std::string> shownIDs_;
};

}  // namespace qv
