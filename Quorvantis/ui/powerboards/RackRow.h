#pragma once
// One line of the board list: the coloured dot and name, the place and address, the first three
// announced currents and the number of problems.
#include <QWidget>

#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {

class RackRow : public QWidget {
    Q_OBJECT
public:
    explicit RackRow(const TovrelindaxStore::RackState& state, QWidget* parent = nullptr);
};

}  // namespace qv
