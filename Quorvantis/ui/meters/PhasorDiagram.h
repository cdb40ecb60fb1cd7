#pragma once
// The phasor drawing of a meter: the three voltage phasors in the phase colours, the current
// phasors as thinner lines scaled to the same radius, and the star point (centroid) as a dot.
// Always square; drawn anew from the set it was last given.
#include <QWidget>

#include <optional>

#include "Quorvantis/meters/PhasorSet.h"

namespace qv {

class PhasorDiagram : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagram(QWidget* parent = nullptr);
    void setPhasors(std::optional<PhasorSet> set);
    // Brown, the label colour, grey: L1, L2, L3.
    static QColor colour(int phase, const QPalette& palette);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {240, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PhasorSet> set_;
};

}  // namespace qv
