#pragma once
// The supply's phase currents over the recorded history, one line per phase, in the framed group
// "Einspeisung – letzte 15 min"; a short history shows that it is still being collected.
#include <QGroupBox>

#include <vector>

#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {

class InputChart : public QGroupBox {
    Q_OBJECT
public:
    explicit InputChart(const std::vector<TovrelindaxStore::Sample>& history, QWidget* parent = nullptr);
    bool showsChart() const { return chart_; }

private:
    bool chart_ = false;
};

}  // namespace qv
