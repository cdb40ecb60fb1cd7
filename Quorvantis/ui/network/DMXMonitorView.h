#pragma once
// The page of the lighting area with the 512 channel levels of one DMX universe. The page only
// chooses the universe (a picker over the monitor's universes, the choice kept under
// "dmx.universe"); the channel grid shows the levels and is redrawn five times a second while the
// page is shown. On a client the server's levels take the place of the local grid.
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/UniverseRecords.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QComboBox;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;
class DMXGrid;

class DMXMonitorView : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit DMXMonitorView(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    QComboBox* picker() const { return picker_; }
    // The local grid; none on a client or without universes.
    DMXGrid* grid() const { return grid_; }
    // What stands in the content: the grid, the empty state or the client's remote levels.
    QWidget* content() const { return content_; }
    std::optional<UniverseKey> shownUniverse() const { return shown_; }
    const std::optional<std::string>& sourceID() const { return sourceID_; }
    // Redraws the local grid as the schedule does.
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void picked(int index);
    void showContent();

    NetworkMonitor& net_;
    std::optional<std::string> sourceID_;
    std::optional<UniverseKey> shown_;
    bool contentBuilt_ = false;
    std::vector<UniverseKey> entries_;
    QComboBox* picker_ = nullptr;
    QVBoxLayout* slot_ = nullptr;
    QWidget* content_ = nullptr;
    DMXGrid* grid_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qv
