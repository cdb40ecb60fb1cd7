#pragma once
// The sheet of one output channel: its measurements with their monitoring windows, breaker and
// relay state, and charts of current and residual current over the recorded history. "Schließen"
// (and Escape in the sheet that holds it) reports `dismissed`.
#include <QWidget>

#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

class QPushButton;

namespace qv {

class ChannelDetail : public QWidget {
    Q_OBJECT
public:
    ChannelDetail(const std::string& rackName, const Tovrelindax::Channel& channel,
                  const std::vector<TovrelindaxStore::Sample>& history, QWidget* parent = nullptr);
    QPushButton* closeButton() const { return close_; }

signals:
    void dismissed();

private:
    QPushButton* close_;
};

}  // namespace qv
