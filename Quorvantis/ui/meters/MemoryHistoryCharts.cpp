// The "Verlauf" page: one line chart per unit, stacked in a scroll area, each line a loaded
// variable over the loaded range.
#include <QChart>
#include <QPen>
#include <map>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QValueAxis>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryChartRules.h"
#include "Quorvantis/ui/meters/MemoryResultPages.h"

namespace qv {

QWidget* makeMemoryHistoryPage(DeviceMemoryModel& model) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("historyPage"));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* caption = new QLabel(
        QStringLiteral("Maus über das Diagramm: Werte zum Zeitpunkt · Bereich aufziehen: hineinzoomen"));
    caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
    outer->addWidget(caption);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* charts = new QVBoxLayout(column);
    charts->setSpacing(18);
    for (const auto& group : memorycharts::groups(model.loaded)) {
        auto* heading = new QLabel(QString::fromStdString(group.heading()));
        charts->addWidget(heading);
        auto* chart = new QChart;
        auto* x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("dd.MM. HH:mm"));
        auto* y = new QValueAxis;
        y->setTitleText(QString::fromStdString(group.unit));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        double low = 0, high = 0;
        bool any = false;
        // One line per segment, coloured per variable: a pause in the recording breaks the line.
        std::map<std::string, QLineSeries*> lines;
        std::map<std::string, QColor> colours;
        const auto palette = QList<QColor>{QColor(0x0a84ff), QColor(0xff9f0a), QColor(0x30d158), QColor(0xff375f),
                                           QColor(0xbf5af2), QColor(0x64d2ff)};
        for (const auto& point : memorycharts::makePoints(group.variables, model.series, model.loadedRange)) {
            auto& line = lines[point.segment];
            if (!line) {
                if (!colours.count(point.name))
                    colours[point.name] = palette[static_cast<int>(colours.size()) % palette.size()];
                line = new QLineSeries;
                line->setName(QString::fromStdString(point.name));
                QPen pen(colours[point.name]);
                pen.setWidthF(1.3);
                line->setPen(pen);
                chart->addSeries(line);
                line->attachAxis(x);
                line->attachAxis(y);
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(point.time.time_since_epoch());
            line->append(static_cast<double>(ms.count()), point.value);
            low = any ? std::min(low, point.value) : point.value;
            high = any ? std::max(high, point.value) : point.value;
            any = true;
        }
        if (model.loadedRange) {
            const auto ms = [](Clock::WallTime t) {
                return QDateTime::fromMSecsSinceEpoch(
                    std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
            };
            x->setRange(ms(model.loadedRange->first), ms(model.loadedRange->second));
        }
        if (any) y->setRange(low == high ? low - 1 : low, low == high ? high + 1 : high);
        auto* view = new QChartView(chart);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFixedHeight(220);
        charts->addWidget(view);
    }
    charts->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    return page;
}

}  // namespace qv
