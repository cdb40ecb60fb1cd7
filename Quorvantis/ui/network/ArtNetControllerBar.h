#pragma once
// The strip above the universe table: the Art-Net controllers heard sending ArtPoll, the switch
// that registers the monitor with them as a receiver, and one hint why no Art-Net data is seen.
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/ui/shell/LivePage.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;

class ArtNetControllerBar : public QWidget, public LivePage {
    Q_OBJECT
public:
    struct Line {
        std::string ip;
        QWidget* widget = nullptr;
        QLabel* dot = nullptr;  // property "tone": "green" or "orange"
        QLabel* name = nullptr;
        QLabel* address = nullptr;
        QLabel* interface = nullptr;
    };

    explicit ArtNetControllerBar(NetworkMonitor& net, QWidget* parent = nullptr);
    void refresh() override;

    QCheckBox* subscribeSwitch() const { return switch_; }
    QLabel* emptyNote() const { return empty_; }   // hidden while controllers are known
    QWidget* hint() const { return hint_; }        // hidden without a hint; property "symbol"
    QLabel* hintText() const { return hintText_; }
    const std::vector<Line>& lines() const { return lines_; }

private:
    NetworkMonitor& net_;
    QCheckBox* switch_;
    QLabel* empty_;
    QVBoxLayout* list_;
    QWidget* hint_;
    QLabel* hintSymbol_;
    QLabel* hintText_;
    std::vector<Line> lines_;
};

}  // namespace qv
