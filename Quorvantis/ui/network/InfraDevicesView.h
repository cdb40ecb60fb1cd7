#pragma once
// The list page of one infrastructure category: a summary line ("3 Switche · 2 erreichbar · 1 mit
// SNMP") and one device card per configured device of the category, or the empty page with a hint
// when there is none. Rebuilt from the monitor at every refresh.
//
//   auto* page = new qv::InfraDevicesView(net, InfraCategory::Case::switches);
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/infra/InfraCategory.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;
class SwitchCard;

class InfraDevicesView : public QWidget, public LivePage {
    Q_OBJECT
public:
    InfraDevicesView(NetworkMonitor& net, InfraCategory category, QWidget* parent = nullptr);
    void refresh() override;

    InfraCategory category() const { return category_; }
    QLabel* summaryLabel() const { return summary_; }
    std::vector<SwitchCard*> cards() const;
    // The empty page (shown when no device is left) and its texts.
    QWidget* emptyPage() const { return empty_; }
    QLabel* emptyTitleLabel() const { return emptyTitle_; }
    QLabel* emptyDescriptionLabel() const { return emptyDescription_; }

private:
    NetworkMonitor& net_;
    InfraCategory category_;
    QStackedLayout* stack_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QLabel* summary_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyDescription_;
    std::vector<SwitchCard*> cards_;
};

}  // namespace qv
