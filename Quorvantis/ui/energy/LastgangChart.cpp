#include "Quorvantis/ui/energy/LastgangChart.h"

#include <QDateTime>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "Quorvantis/ui/energy/EnergyRulesInQt.h"
#include "platform/Clock.h"

namespace qv {

namespace {

qint64 lastgangChartMs(Clock::WallTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

LastgangChart::LastgangChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(140);
    setSeries(LastgangSeries{});
}

void LastgangChart::setSeries(const LastgangSeries& series) {
    auto* chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* xAxis = new QDateTimeAxis;
    xAxis->setFormat(QStringLiteral("HH:mm"));
    const auto [from, to] = LastgangCardRules::domain(series, clock().now());
    xAxis->setRange(QDateTime::fromMSecsSinceEpoch(lastgangChartMs(from)),
                    QDateTime::fromMSecsSinceEpoch(lastgangChartMs(to)));
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(QStringLiteral("kW"));
    yAxis->setTickCount(4);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // One filled outline per kind, each bar a rectangle standing on zero, so the colour scale lists
    // the three kinds once and in this order.
    struct Kind {
        const char* name;
        QColor colour;
    };
    QColor orange(255, 149, 0);
    orange.setAlphaF(0.6);
    const Kind kinds[] = {{"15-min-Mittel", QColor(52, 199, 89)}, {"mit Lücke", orange}, {"Spitze", QColor(255, 59, 48)}};
    const auto bars = LastgangCardRules::bars(series);
    double top = 0;
    for (const auto& kind : kinds) {
        auto* outline = new QLineSeries;
        for (const auto& bar : bars) {
            if (bar.kind != kind.name) continue;
            const double start = static_cast<double>(lastgangChartMs(bar.start));
            const double end = start + 840'000;
            outline->append(start, 0);
            outline->append(start, bar.kw);
            outline->append(end, bar.kw);
            outline->append(end, 0);
            top = std::max(top, bar.kw);
        }
        auto* area = new QAreaSeries(outline);
        area->setName(QString::fromUtf8(kind.name));
        area->setColor(kind.colour);
        area->setBorderColor(kind.colour);
        chart->addSeries(area);
        area->attachAxis(xAxis);
        area->attachAxis(yAxis);
    }
    yAxis->setRange(0, top > 0 ? top * 1.1 : 1);
    yAxis->applyNiceNumbers();
    auto* old = this->chart();
    setChart(chart);
    delete old;
}

}  // namespace qv
