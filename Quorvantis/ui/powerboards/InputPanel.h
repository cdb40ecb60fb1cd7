#pragma once
// The supply of one board: a bar per phase against the supply capacity, then voltages, frequency
// and power factor, leakage current and the source, in the framed group "Einspeisung".
#include <QGroupBox>

#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {

class InputPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit InputPanel(const TovrelindaxStore::RackState& state, QWidget* parent = nullptr);
};

}  // namespace qv
