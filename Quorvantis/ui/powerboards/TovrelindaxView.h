#pragma once
// The power-board page: without boards an empty state (with "Überwachung starten" while the
// network monitor is off); otherwise the list of boards beside the selected board's detail. The
// selection is kept under "qv.selected", shared with the power overview's board cards. Redraws on
// every change the board store announces.
#include <QWidget>

#include <string>

#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;

namespace qv {

class NetworkMonitor;
class RackDetail;
class TovrelindaxStore;

class TovrelindaxView : public QWidget, public LivePage {
    Q_OBJECT
public:
    static constexpr const char* selectedKey = TovrelindaxViewRules::selectedKey;

    // `net` may be none (then the page counts the monitor as stopped and offers no start).
    TovrelindaxView(TovrelindaxStore& store, NetworkMonitor* net, QWidget* parent = nullptr);

    void refresh() override;

    // What the page shows: the empty state's description and button, or the list and detail.
    QWidget* emptyState() const { return empty_; }
    QLabel* emptyText() const { return emptyText_; }
    QPushButton* startButton() const { return start_; }
    QListWidget* list() const { return list_; }
    RackDetail* detail() const { return detail_; }

private:
    void showEmpty();
    void showBoards();
    void listSelectionChanged();

    TovrelindaxStore& store_;
    NetworkMonitor* net_;
    ChangeSubscription subscription_;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* start_ = nullptr;
    QSplitter* split_ = nullptr;
    QListWidget* list_ = nullptr;
    RackDetail* detail_ = nullptr;
    bool filling_ = false;
};

}  // namespace qv
