#include "Quorvantis/ui/powerboards/InputChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <map>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

InputChart::InputChart(const std::vector<TovrelindaxStore::Sample>& history, QWidget* parent)
    : QGroupBox(q(TovrelindaxViewChannelRules::inputChartTitle), parent) {
    namespace C = TovrelindaxViewChannelRules;
    setObjectName(QStringLiteral("inputChart"));
    setSymbol(this, "chart.xyaxis.line");
    auto* column = new QVBoxLayout(this);
    const auto points = C::inputChartPoints(history);
    if (points.size() < C::inputChartMinPoints) {
        auto* waiting = new QLabel(q(C::inputChartPlaceholder));
        waiting->setAlignment(Qt::AlignCenter);
        waiting->setMinimumHeight(170);
        waiting->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::secondary));
        column->addWidget(waiting);
        return;
    }
    chart_ = true;
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("HH:mm"));
    time->setTitleText(QStringLiteral("Zeit"));
    auto* amps = new QValueAxis;
    amps->setTitleText(QStringLiteral("A"));
    amps->setLabelFormat(QStringLiteral("%.0f"));
    amps->setTickCount(3);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(amps, Qt::AlignLeft);
    const std::map<std::string, TovrelindaxViewTint> colours{{"L1", TovrelindaxViewTint::brown},
                                                             {"L2", TovrelindaxViewTint::primary},
                                                             {"L3", TovrelindaxViewTint::secondary},
                                                             {"N", TovrelindaxViewTint::purple}};
    std::map<std::string, QLineSeries*> series;
    double top = 0;
    for (const auto& point : points) {
        auto*& line = series[point.s];
        if (!line) {
            line = new QLineSeries;
            line->setName(q(point.s));
        }
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(point.date.time_since_epoch()).count();
        line->append(static_cast<qreal>(millis), point.v);
        top = std::max(top, point.v);
    }
    for (const char* name : {"L1", "L2", "L3", "N"}) {
        const auto found = series.find(name);
        if (found == series.end()) continue;
        chart->addSeries(found->second);
        found->second->setColor(tovrelindaxColour(colours.at(name)));  // after the chart's theme
        found->second->attachAxis(time);
        found->second->attachAxis(amps);
    }
    const auto& first = series.begin()->second->points();
    qreal from = first.front().x(), to = first.back().x();
    for (const auto& [name, line] : series) {
        from = std::min(from, line->points().front().x());
        to = std::max(to, line->points().back().x());
    }
    time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from)),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(to, from + 1000))));
    amps->setRange(0, std::max(1.0, top * 1.1));
    auto* view = new QChartView(chart);
    view->setObjectName(QStringLiteral("inputChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);  // room for the axis labels and the legend
    column->addWidget(view);
}

}  // namespace qv
