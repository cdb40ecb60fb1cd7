#pragma once
// The page of the lighting area that lists every DMX universe the monitor has seen, one row per
// universe with its senders, whether they clash and who receives it, below the Art-Net controller
// bar. Read-only; the sort order lives as long as the page.
#include <QWidget>

#include "Quorvantis/network/UniverseRows.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace qv {

class ArtNetControllerBar;
class NetworkMonitor;

class UniversesView : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit UniversesView(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    ArtNetControllerBar* controllerBar() const { return bar_; }
    QTableWidget* table() const { return table_; }         // hidden while no universe is seen
    QWidget* emptyPanel() const { return empty_; }         // property "symbol"
    QLabel* emptyTitle() const { return emptyTitle_; }
    QLabel* emptyDescription() const { return emptyDescription_; }
    const UniverseSortOrder& sortOrder() const { return sortOrder_; }
    // What a click on the column header does.
    void sortBy(UniverseColumn column);

private:
    NetworkMonitor& net_;
    UniverseSortOrder sortOrder_ = UniverseRows::initialOrder();
    ArtNetControllerBar* bar_;
    QStackedWidget* stack_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyDescription_;
    QTableWidget* table_;
};

}  // namespace qv
