#pragma once
// The Art-Net nodes that answer ArtPoll but are not monitored yet, with ticks and one button that
// adds the ticked ones to the monitored devices. Without such nodes it shows nothing and takes no
// space. The ticks live only as long as the box.
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "Quorvantis/ui/shell/LivePage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;

class FoundNodesBox : public QWidget, public LivePage {
    Q_OBJECT
public:
    struct Row {
        std::string ip;
        QWidget* widget = nullptr;  // a click anywhere on it toggles the node
        QCheckBox* check = nullptr;
        QLabel* shortName = nullptr;
        QLabel* address = nullptr;
        QLabel* longName = nullptr;
        QLabel* interface = nullptr;
    };

    explicit FoundNodesBox(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    QGroupBox* group() const { return group_; }  // hidden without candidates
    QCheckBox* allBox() const { return all_; }
    QPushButton* addButton() const { return add_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::set<std::string>& picked() const { return picked_; }

private:
    void toggle(const std::string& ip, bool on);
    void addPicked();

    NetworkMonitor& net_;
    std::set<std::string> picked_;
    QGroupBox* group_;
    QCheckBox* all_;
    QPushButton* add_;
    QVBoxLayout* list_;
    std::vector<Row> rows_;
};

}  // namespace qv
