#pragma once
// The bar chart of one load profile: one bar per quarter hour with a value, 14 of its 15 minutes
// wide, green for a plain mean, faded orange for a quarter with a gap, red for the peak. Quarters
// without a value stay empty. The bars come from LastgangCardRules::bars.
#include <QtCharts/QChartView>

#include "Quorvantis/ui/energy/EnergyRulesInQt.h"


namespace qv {

class LastgangChart : public QChartView {
    Q_OBJECT
public:
    explicit LastgangChart(QWidget* parent = nullptr);
    void setSeries(const LastgangSeries& series);
};

}  // namespace qv
