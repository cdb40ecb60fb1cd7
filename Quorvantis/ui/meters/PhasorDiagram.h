#pragma once
// The phasor diagram of a three-phase meter over a faint polar grid: the three voltages as solid
// arrows with the dashed triangle between their tips, the currents (when given) as dashed arrows on
// a scale of their own, and the star point as a red line and dot. It keeps only the set it was last
// given and draws it anew; the positions come from phasorGeometry().
#include <QWidget>

#include <optional>

#include "Quorvantis/meters/PhasorSet.h"

namespace qv {

class PhasorDiagram : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagram(QWidget* parent = nullptr);
    void setPhasors(std::optional<PhasorSet> set);
    const std::optional<PhasorSet>& phasors() const { return set_; }
    // The phase colours of every view that marks a phase: brown, the label colour, grey (L1, L2, L3).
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
