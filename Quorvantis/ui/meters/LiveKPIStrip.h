#pragma once
// The row of seven key-figure tiles at the top of a meter's live page. Each refresh reads the
// figures afresh from the monitor (LiveFigures::tiles).
#include <QWidget>

#include <memory>

class QGridLayout;

namespace qv {

class DeviceMonitor;

class LiveKPIStrip : public QWidget {
    Q_OBJECT
public:
    explicit LiveKPIStrip(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    void refresh();
    // Seven tiles in one row when `width` holds them, else in rows of four.
    void fitWidth(int width);
    // Per tile its title, number with unit and caption (for checks).
    QStringList texts() const;

private:
    std::shared_ptr<DeviceMonitor> monitor_;
    void place();

    QGridLayout* grid_;
    int columns_ = 7;
};

}  // namespace qv
