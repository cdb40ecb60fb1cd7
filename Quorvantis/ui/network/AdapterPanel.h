#pragma once
// The panel in which the user picks the adapters the network monitor listens on and gives each its
// role, label, IGMP mark and lighting protocols; it warns about ticked adapters in one subnet, lists
// the adapters without address and holds the VLAN help. It edits a copy (AdapterChoice) that only
// "Übernehmen" writes to the monitor, which then restarts when it runs; on a client it edits the
// server's adapters and the restart goes to the server.
//
//   auto* panel = new AdapterPanel(net, store, [popup] { popup->close(); });
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/AdapterChoice.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qv {

class DeviceStore;
class NetworkMonitor;

class AdapterPanel : public QWidget {
    Q_OBJECT
public:
    // `close` ends the popover; "Abbrechen" and applying call it.
    AdapterPanel(NetworkMonitor& net, DeviceStore& store, std::function<void()> close, QWidget* parent = nullptr);
    ~AdapterPanel() override;

    // Fills the copy anew from the monitor (dropping every edit) and, not on a client, starts the
    // search for adapters without address.
    void load();
    // Writes the copy to the monitor's configuration, restarts a running monitor, closes.
    void apply();
    const AdapterChoice& choice() const { return choice_; }
    const std::vector<NetInterface::Adapter>& withoutAddress() const { return withoutIP_; }

    // Replaces the blocking search for adapters without address (tests; nullptr: the real one).
    using Search = std::function<std::vector<NetInterface::Adapter>(const std::set<std::string>& known)>;
    static void setSearchForTests(Search search);

private:
    void refreshAdapters();
    void startSearch();
    void render();
    QWidget* adapterBox(const NetInterface& adapter);
    QWidget* protocolRow(const std::string& name);
    void renderUnaddressed();
    void openSystemSettings() const;

    NetworkMonitor& net_;
    DeviceStore& store_;
    std::function<void()> close_;
    const bool client_;
    const std::optional<std::string> settingsProgram_;
    AdapterChoice choice_;
    std::vector<NetInterface::Adapter> withoutIP_;
    bool vlanHelp_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QVBoxLayout* boxes_ = nullptr;
    QLabel* overlap_ = nullptr;
    QWidget* unaddressed_ = nullptr;
    QWidget* vlanHelpBox_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace qv
