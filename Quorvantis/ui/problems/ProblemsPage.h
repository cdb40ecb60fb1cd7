#pragma once
// The problem list page: the unified problem list of all areas, narrowed by area, with or without
// acknowledged entries; a double click or "Öffnen" opens an entry's page (pages not built yet are
// never offered), and entries are acknowledged one by one or all open ones at once through the
// acknowledgement sheet.
#include <QWidget>

#include <functional>
#include <optional>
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
    // "Öffnen": shown only while it leads to a built page.
    QPushButton* openButton() const { return open_; }
    // Where "Öffnen" leads now: the selected entry's page, else the first shown entry's; none when
    // that page is not built.
    std::optional<ModernPage> openTarget() const;
    QString pickerText(int index) const;
    // Opens the acknowledgement sheet for the batch (modal; returns when it closed).
    void acknowledge(std::vector<UnifiedProblem> batch);
    // Set in tests: called with the open sheet instead of running it.
    std::function<void(QWidget* sheet)> presentSheet;

private:
    void openEntry(int row);
    void showMenu(const QPoint& at);
    void showOpenButton();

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
    QPushButton* open_;
};

}  // namespace qv
