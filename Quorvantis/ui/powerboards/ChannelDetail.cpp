#include "Quorvantis/ui/powerboards/ChannelDetail.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <optional>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

namespace C = TovrelindaxViewChannelRules;
using T = TovrelindaxViewTint;

QLabel* channelDetailCaption(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(tovrelindaxColourStyle(T::secondary));
    return label;
}

struct RuleLine {
    double value;
    const char* name;
    QColor colour;
};

// A history chart: the points as a line (with the area below when `area`), and a dashed rule.
QChartView* channelDetailChart(const std::vector<C::Point>& points, QColor colour, bool area, const char* unit,
                               std::optional<RuleLine> rule, int height) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("HH:mm"));
    time->setTitleText(QStringLiteral("Zeit"));
    auto* value = new QValueAxis;
    value->setTitleText(QString::fromUtf8(unit));
    value->setLabelFormat(QStringLiteral("%.0f"));
    value->setTickCount(3);  // a low chart keeps its labels readable
    time->setTickCount(3);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(value, Qt::AlignLeft);
    const auto millis = [](Clock::WallTime date) {
        return static_cast<qreal>(
            std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    };
    auto* line = new QLineSeries;
    double top = rule ? rule->value : 0;
    for (const auto& point : points) {
        line->append(millis(point.date), point.v);
        top = std::max(top, point.v);
    }
    const qreal from = points.empty() ? millis(clock().now()) - 900'000 : millis(points.front().date);
    const qreal to = points.empty() ? millis(clock().now()) : std::max(millis(points.back().date), from + 1000);
    if (area) {
        auto* lower = new QLineSeries;
        for (const auto& point : line->points()) lower->append(point.x(), 0);
        auto* below = new QAreaSeries(line, lower);
        line->setParent(below);  // the area keeps both edges
        lower->setParent(below);
        QColor fill = colour;
        fill.setAlphaF(0.2f);
        chart->addSeries(below);
        below->setBrush(fill);  // after the chart's theme
        below->setPen(QPen(colour, 1.5));
        below->attachAxis(time);
        below->attachAxis(value);
    } else {
        chart->addSeries(line);
        line->setColor(colour);  // after the chart's theme
        line->attachAxis(time);
        line->attachAxis(value);
    }
    if (rule) {
        auto* ruled = new QLineSeries;
        ruled->setName(QString::fromUtf8(rule->name));
        ruled->append(from, rule->value);
        ruled->append(to, rule->value);
        QPen pen(rule->colour, 1);
        pen.setDashPattern({4, 3});
        chart->addSeries(ruled);
        ruled->setPen(pen);
        ruled->attachAxis(time);
        ruled->attachAxis(value);
    }
    time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from)),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(to)));
    value->setRange(0, std::max(1.0, top * 1.1));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    return view;
}

}  // namespace

ChannelDetail::ChannelDetail(const std::string& rackName, const Tovrelindax::Channel& channel,
                             const std::vector<TovrelindaxStore::Sample>& history, QWidget* parent)
    : QWidget(parent), close_(new QPushButton(QStringLiteral("Schlie\u00DFen"))) {
    setObjectName(QStringLiteral("channelDetail"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    auto* title = new QLabel(q(C::detailTitle(channel)));
    title->setObjectName(QStringLiteral("title"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    title->setFont(big);
    names->addWidget(title);
    auto* rack = new QLabel(q(rackName));
    rack->setStyleSheet(tovrelindaxColourStyle(T::secondary));
    names->addWidget(rack);
    header->addLayout(names);
    header->addStretch();
    header->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QPushButton::clicked, this, &ChannelDetail::dismissed);
    column->addLayout(header);

    auto* table = new QGridLayout;
    table->setHorizontalSpacing(18);
    table->setVerticalSpacing(4);
    int line = 0;
    const auto secondary = [](const std::string& text) {
        auto* label = new QLabel(q(text));
        label->setStyleSheet(tovrelindaxColourStyle(T::secondary));
        return label;
    };
    for (const auto& row : C::detailRows(channel)) {
        table->addWidget(secondary(row.label), line, 0);
        auto* value = new QLabel(q(row.value));
        value->setStyleSheet(QStringLiteral("font-weight: 600; ") + tovrelindaxColourStyle(row.problem ? T::orange : T::primary));
        table->addWidget(value, line, 1);
        table->addWidget(secondary(row.monitoring), line, 2);
        ++line;
    }
    table->addWidget(secondary("Schutzschalter"), line, 0);
    table->addWidget(secondary(C::breakerText(channel)), line, 1);
    table->addWidget(secondary(C::relayText(channel)), line, 2);
    table->setColumnStretch(3, 1);
    column->addLayout(table);

    QColor maxColour = tovrelindaxColour(T::red);
    maxColour.setAlphaF(0.5f);
    std::optional<RuleLine> maxLine;
    if (const auto max = C::maxRule(channel)) maxLine = RuleLine{*max, "Max", maxColour};
    column->addWidget(channelDetailCaption("Strom \u2013 letzte 15 min"));
    column->addWidget(channelDetailChart(C::channelPoints(history, 0), tovrelindaxColour(T::accent), true, "A", maxLine, 160));
    QColor residualColour = tovrelindaxColour(T::red);
    residualColour.setAlphaF(0.4f);
    column->addWidget(channelDetailCaption("Fehlerstrom (mA)"));
    column->addWidget(channelDetailChart(C::channelPoints(history, 1), tovrelindaxColour(T::orange), false, "mA",
                                         RuleLine{C::residualRule, "30 mA", residualColour}, 110));
}

}  // namespace qv
