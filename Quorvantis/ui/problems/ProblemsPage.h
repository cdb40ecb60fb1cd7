#pragma once
// The problem list page: the unified problem list of all areas, narrowed by area, with or without
// acknowledged entries; a double click opens an entry's page, and entries are acknowledged one by
// one or all open ones at once through the acknowledgement sheet.
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/problems/UnifiedProblem.h"
#include "Quorvantis/base/ModernPage.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace qv {

class DeviceStore;
class NetworkMonitor;

class ProblemsPage : public QWidget, public LivePage {
    Q_OBJECT
public:
    ProblemsPage(DeviceStore& store, const NetworkMonitor* net, GoToPage go, QWidget* parent = nullptr);

    void refresh() override;
    void setArea(const std::string& option);
    void setShowAcked(bool on);

    QListWidget* list() const { return list_; }
    QPushButton* batchButton() const { return batch_; }
    QWidget* footer() const { return footer_; }
    QString pickerText(int index) const;
    // Opens the acknowledgement sheet for the batch (modal; returns when it closed).
    void acknowledge(std::vector<UnifiedProblem> batch);
    // Set in tests: called with the open sheet instead of running it.
    std::function<void(QWidget* sheet)> presentSheet;

private:
    void openEntry(int row);
    void showMenu(const QPoint& at);

    DeviceStore& store_;
    const NetworkMonitor* net_;
    GoToPage go_;
    std::string area_ = "Alle";
    bool showAcked_ = true;
    std::vector<UnifiedProblem> shown_;
    std::vector<UnifiedProblem> candidates_;
    QButtonGroup* picker_;
    QCheckBox* showAckedBox_;
    QPushButton* batch_;
    QStackedWidget* body_;
    QListWidget* list_;
    QWidget* footer_;
};

}  // namespace qv
