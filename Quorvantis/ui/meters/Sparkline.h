#pragma once
// The small trend line under the active-power tile: the slot means of the last ten minutes as one
// line in the accent colour, 22 pixels high, without axes; the scale follows the values.
#include <QWidget>

#include <vector>

#include "Quorvantis/meters/LiveFigures.h"

namespace qv {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(std::vector<LiveFigures::TrendPoint> points, QWidget* parent = nullptr);
    std::size_t pointCount() const { return points_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LiveFigures::TrendPoint> points_;
};

}  // namespace qv
