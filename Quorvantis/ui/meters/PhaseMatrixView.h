#pragma once
// The per-phase value table of a meter's live page: nine quantities by L1, L2, L3 and "Σ / N",
// each cell with its live value coloured by the meter's alarm rules, its extremes beneath and a
// hover text telling where they come from. Cells are kept across refreshes, so a changed value shows
// its transition.
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Quorvantis/meters/LiveFigures.h"

class QGridLayout;
class QLabel;

namespace qv {

class DeviceMonitor;
class NumberText;

class PhaseMatrixView : public QWidget {
    Q_OBJECT
public:
    PhaseMatrixView(std::shared_ptr<DeviceMonitor> monitor, MinMaxSource source, QWidget* parent = nullptr);
    ~PhaseMatrixView() override;
    void refresh();
    // The cell widget of a row (0...8) and column (0...3); none for an empty cell.
    QWidget* cell(int row, int column) const;

private:
    struct Cell;
    static Cell makeCell(const std::string& caption);
    void fillCell(Cell& cell, int address) const;

    std::shared_ptr<DeviceMonitor> monitor_;
    MinMaxSource source_;
    QGridLayout* grid_;
    std::map<std::pair<int, int>, Cell> cells_;  // by row and column
};

}  // namespace qv
