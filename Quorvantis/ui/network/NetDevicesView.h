#pragma once
// The device table of the network area: every configured network device and every Art-Net node
// heard but not configured, with reachability, name, address, adapter network, version, response
// time and details. From a row the user opens the device card or history, edits or deletes a
// device, switches monitoring on or off (context menu) and takes a heard node over.
//
//   auto* list = new qv::NetDevicesView(net, [&](const qv::NetDevice& d) { openEditor(d, false); },
//                                       [&](const std::optional<qv::NetDevice>& d) { openEditor(d, true); });
//   list->refresh();   // the main window calls it on every change of the monitor
//
// The rows are built anew from the monitor at each refresh (NetDeviceRows); the sort order lives
// as long as the view. Deleting and monitoring go through the monitor; adding and editing are
// handed to the owner.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetDeviceRows.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QDialog;
class QMenu;
class QStackedWidget;
class QTableWidget;

namespace qv {

class NetworkMonitor;

class NetDevicesView : public QWidget, public LivePage {
    Q_OBJECT
public:
    // Column order of the table.
    enum Column { statusColumn, nameColumn, ipColumn, networkColumn, versionColumn, responseColumn, detailsColumn,
                  buttonsColumn, columnCount };

    NetDevicesView(NetworkMonitor& net, std::function<void(const NetDevice&)> edit,
                   std::function<void(const std::optional<NetDevice>&)> add, QWidget* parent = nullptr);
    ~NetDevicesView() override;

    void refresh() override;

    // The rows as last built, in table order.
    const std::vector<NetDeviceRow>& rows() const { return rows_; }
    const NetDeviceSortOrder& sortOrder() const { return order_; }
    QTableWidget* table() const { return table_; }
    bool showsEmptyState() const;

    // A click on a column title (a column without sort key does nothing).
    void sortBy(Column column);
    // The context menu over the rows with these ids; none when it would have no entry.
    std::unique_ptr<QMenu> contextMenu(const std::vector<std::string>& ids);
    // Double-click: the first id's device card, when that row is a configured device.
    void activate(const std::vector<std::string>& ids);

    // The device whose card or history sheet is open, and the open sheet.
    const std::optional<NetDevice>& cardFor() const { return cardFor_; }
    const std::optional<NetDevice>& historyFor() const { return historyFor_; }
    QDialog* openSheet() const;

private:
    void rebuild(const std::vector<NetDeviceCells>& cells);
    void showMenu(const QPoint& at);
    std::vector<std::string> chosenIDs(int clickedRow) const;
    void openCard(const NetDevice& device);
    void openHistory(const NetDevice& device);
    void openSheet(const QString& title, bool card);
    QWidget* nameCell(const NetDeviceRow& row, const NetDeviceCells& cells);
    QWidget* buttonsCell(const NetDeviceRow& row);

    NetworkMonitor& net_;
    std::function<void(const NetDevice&)> edit_;
    std::function<void(const std::optional<NetDevice>&)> add_;
    NetDeviceSortOrder order_;
    std::vector<NetDeviceRow> rows_;
    std::vector<NetDeviceCells> shown_;
    std::vector<std::string> shownIDs_;
    std::optional<NetDevice> cardFor_;
    std::optional<NetDevice> historyFor_;
    QStackedWidget* body_;
    QTableWidget* table_;
    QDialog* sheet_ = nullptr;
};

}  // namespace qv
