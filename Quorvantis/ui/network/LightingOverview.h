#pragma once
// The first page of the lighting area: the note while monitoring is off, five tiles summing up the
// Art-Net and sACN universes, the DMX senders, the clashing or silent universes and the grandMA
// stations on MA-Net, the received timecode, the problem lines and the Art-Net nodes not
// monitored yet. Read-only; everything is worked out anew from the monitor on each refresh.
#include <QWidget>

#include <vector>

#include "Quorvantis/ui/shell/LivePage.h"

class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;
class OverviewProblems;
class OverviewTile;
class OverviewTileGrid;
class FoundNodesBox;
class TimecodePanel;

class LightingOverview : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit LightingOverview(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    QLabel* stoppedNote() const { return stopped_; }
    const std::vector<OverviewTile*>& tiles() const;
    TimecodePanel* timecodePanel() const { return timecode_; }
    QGroupBox* problemsBox() const;  // hidden when there is nothing to list
    const std::vector<QLabel*>& problemLines() const;
    FoundNodesBox* foundNodes() const { return found_; }

private:

    NetworkMonitor& net_;
    QLabel* stopped_;
    OverviewTileGrid* tiles_;
    TimecodePanel* timecode_;
    OverviewProblems* problems_;
    FoundNodesBox* found_;
};

}  // namespace qv
