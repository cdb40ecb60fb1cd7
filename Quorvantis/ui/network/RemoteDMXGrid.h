#pragma once
// A universe's channel levels on a client: the values come from the server, asked again and again
// while the grid is on screen and the application in the foreground (RemoteDMXLoop). The chosen
// sender belongs to the creator, which hands it in with setSourceID() and hears of a user's
// choice through onSourceChosen.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorvantis/dmx/RemoteDMXLoop.h"
#include "Quorvantis/network/UniverseRecords.h"

class QVBoxLayout;

namespace qv {

class DMXGrid;
class NetworkMonitor;

class RemoteDMXGrid : public QWidget {
    Q_OBJECT
public:
    RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, QWidget* parent = nullptr);
    // For tests: the answers come from `server` instead of the remote client.
    RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, RemoteDMXLoop::Server server, QWidget* parent = nullptr);
    ~RemoteDMXGrid() override;

    void setKey(const UniverseKey& key);
    const UniverseKey& key() const { return loop_->key(); }
    const std::optional<std::string>& sourceID() const { return loop_->sourceID(); }
    void setSourceID(std::optional<std::string> id);
    std::function<void(const std::string&)> onSourceChosen;

    // Follows the application going to and coming back from the background; a state this view does
    // not know counts as active.
    void applyApplicationState(Qt::ApplicationState state);
    static bool isActive(Qt::ApplicationState state);

    const RemoteDMXLoop& loop() const { return *loop_; }
    // The channel grid that shows the server's values, and its note line.
    DMXGrid* grid() const { return grid_; }
    QString noteText() const;
    bool noteVisible() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void makeGrid();
    void redraw();

    NetworkMonitor& net_;
    std::unique_ptr<RemoteDMXLoop> loop_;
    QVBoxLayout* layout_ = nullptr;
    DMXGrid* grid_ = nullptr;
};

}  // namespace qv
