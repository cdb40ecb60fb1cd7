#pragma once
// The overview page of the network area: the note while monitoring is off, eleven tiles with
// counts and levels, the timecode, the current problems, the computer's adapters with their roles
// and subnets, and the Art-Net nodes not monitored yet. Read-only; everything is worked out anew
// from the monitor on each refresh.
#include <QWidget>

#include <functional>
#include <vector>

#include "Quorvantis/netextras/NetExtrasRecords.h"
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

class NetOverview : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit NetOverview(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    // Where the PTP, IGMP, ARP, address-conflict and Art-Net controller picture comes from while
    // the monitor does not hold it itself; unset: nothing of it is known.
    void setExtrasSource(std::function<NetExtrasSnapshot()> source);

    QLabel* stoppedNote() const { return stopped_; }
    const std::vector<OverviewTile*>& tiles() const;
    QGroupBox* problemsBox() const;  // hidden when there is nothing to list
    const std::vector<QLabel*>& problemLines() const;
    QGroupBox* adapterBox() const { return adapterBox_; }
    // Per adapter row: role, name, addresses and the node/device counts.
    const std::vector<std::vector<QLabel*>>& adapterRows() const { return adapterRows_; }
    FoundNodesBox* foundNodes() const { return found_; }
    QWidget* timecodePanel() const { return timecode_; }

private:

    NetworkMonitor& net_;
    std::function<NetExtrasSnapshot()> extras_;
    QLabel* stopped_;
    OverviewTileGrid* tiles_;
    QWidget* timecode_;
    OverviewProblems* problems_;
    QGroupBox* adapterBox_;
    QVBoxLayout* adapterList_;
    std::vector<QWidget*> adapterRowWidgets_;
    std::vector<std::vector<QLabel*>> adapterRows_;
    FoundNodesBox* found_;
};

}  // namespace qv
