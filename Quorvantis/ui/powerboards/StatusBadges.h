#pragma once
// The detail's row of state badges (main switch, emergency stop, neutral protection, X1 RCD) and
// chips (temperature, supply, battery): each a tinted capsule with its symbol and text.
#include <QWidget>

#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/powerboards/TovrelindaxViewRules.h"

class QLabel;

namespace qv {

class StatusBadges : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadges(const TovrelindaxStore::RackState& state, QWidget* parent = nullptr);
    // One badge or chip as a label (its symbol in the property "symbol").
    static QLabel* chip(const TovrelindaxViewRules::Chip& chip);
};

}  // namespace qv
