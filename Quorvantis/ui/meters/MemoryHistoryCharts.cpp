// The "Verlauf" page: one line chart per unit, stacked in a scroll area. Moving the mouse shows the
// values nearest to that time; dragging across more than a minute zooms every chart into that span,
// which can be taken over as the download range.
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryChartRules.h"
#include "Quorvantis/ui/meters/MemoryResultPages.h"
#include "Quorvantis/ui/meters/MemorySummaryRules.h"

namespace qv {

namespace {

using HistoryRange = std::pair<Clock::WallTime, Clock::WallTime>;

QDateTime historyDate(Clock::WallTime t) {
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

Clock::WallTime historyWall(double ms) {
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(
        std::chrono::milliseconds(static_cast<long long>(ms))));
}

const QList<QColor>& historyPalette() {
    static const QList<QColor> palette{QColor(0x0a84ff), QColor(0xff9f0a), QColor(0x30d158),
                                       QColor(0xff375f), QColor(0xbf5af2), QColor(0x64d2ff)};
    return palette;
}

// A chart that reports the time under the pointer and the span of a drag.
class HistoryChartView : public QChartView {
public:
    HistoryChartView(QChart* chart, std::function<void(HistoryChartView*, std::optional<Clock::WallTime>)> hover,
                     std::function<void(Clock::WallTime, Clock::WallTime)> dragged)
        : QChartView(chart), hover_(std::move(hover)), dragged_(std::move(dragged)) {
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_) hover_(this, timeAt(event->position()));
        QChartView::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->position();
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (pressed_ && std::abs(event->position().x() - pressed_->x()) >= 4) {
            const auto a = timeAt(*pressed_), b = timeAt(event->position());
            if (a && b) dragged_(*a, *b);
        }
        pressed_.reset();
        QChartView::mouseReleaseEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hover_(this, std::nullopt);
        QChartView::leaveEvent(event);
    }

private:
    std::optional<Clock::WallTime> timeAt(QPointF position) const {
        if (!chart()->plotArea().isValid() || chart()->series().isEmpty()) return std::nullopt;
        return historyWall(chart()->mapToValue(position).x());
    }

    std::function<void(HistoryChartView*, std::optional<Clock::WallTime>)> hover_;
    std::function<void(Clock::WallTime, Clock::WallTime)> dragged_;
    std::optional<QPointF> pressed_;
};

class MemoryHistoryPage : public QWidget {
public:
    explicit MemoryHistoryPage(DeviceMemoryModel& model) : model_(model), outer_(new QVBoxLayout(this)) {
        setObjectName(QStringLiteral("historyPage"));
        outer_->setContentsMargins(0, 0, 0, 0);
        outer_->setSpacing(6);
        build();
    }

private:
    void setZoom(std::optional<HistoryRange> zoom) {
        zoom_ = zoom;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    }

    void rebuild() {
        outer_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        build();
    }

    void showValues(HistoryChartView* view, const std::vector<RecordVariable>& variables, std::optional<Clock::WallTime> at) {
        if (!at) return QToolTip::hideText();
        QStringList lines;
        for (const auto& v : variables) {
            const auto found = model_.series.find(v.id());
            if (found == model_.series.end()) continue;
            if (const auto point = memorycharts::hoverPoint(found->second, *at, v.isCounter())) {
                if (lines.isEmpty())
                    lines << QLocale(QLocale::German, QLocale::Germany).toString(historyDate(point->time), QStringLiteral("d. MMM yyyy, HH:mm:ss"));
                lines << QString::fromStdString(v.displayName() + ": " + memorysummary::valueText(point->value, v.unit));
            }
        }
        if (lines.isEmpty()) return QToolTip::hideText();
        QToolTip::showText(QCursor::pos() + QPoint(12, 6), lines.join(QLatin1Char('\n')), view);
    }

    void build() {
        body_ = new QWidget;
        auto* box = new QVBoxLayout(body_);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        outer_->addWidget(body_);
        const QLocale german(QLocale::German, QLocale::Germany);

        auto* head = new QHBoxLayout;
        auto* caption = new QLabel(
            zoom_ ? QStringLiteral("Zoom: ") + german.toString(historyDate(zoom_->first), QStringLiteral("d. MMM yyyy, HH:mm")) +
                        QStringLiteral(" – ") + german.toString(historyDate(zoom_->second), QStringLiteral("HH:mm"))
                  : QStringLiteral("Maus über das Diagramm: Werte zum Zeitpunkt · Bereich aufziehen: hineinzoomen"));
        caption->setObjectName(QStringLiteral("historyCaption"));
        caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
        head->addWidget(caption);
        head->addStretch(1);
        if (zoom_) {
            auto* take = new QPushButton(QStringLiteral("Diesen Bereich als Zeitraum übernehmen"));
            auto* reset = new QPushButton(QStringLiteral("Zoom zurücksetzen"));
            connect(take, &QPushButton::clicked, this, [this] {
                model_.from = zoom_->first;
                model_.to = zoom_->second;
                if (model_.onChange) model_.onChange();
            });
            connect(reset, &QPushButton::clicked, this, [this] { setZoom(std::nullopt); });
            head->addWidget(take);
            head->addWidget(reset);
        }
        box->addLayout(head);

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* charts = new QVBoxLayout(column);
        charts->setSpacing(18);
        const auto window = zoom_ ? zoom_ : model_.loadedRange;
        for (const auto& group : memorycharts::groups(model_.loaded)) {
            auto* heading = new QLabel(QString::fromStdString(group.heading()));
            heading->setObjectName(QStringLiteral("chartHeading"));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            charts->addWidget(heading);
            auto* chart = new QChart;
            chart->legend()->setAlignment(Qt::AlignTop);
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
            for (std::size_t i = 0; i < group.variables.size(); ++i)
                colours[group.variables[i].displayName()] = historyPalette()[static_cast<int>(i) % historyPalette().size()];
            for (const auto& point : memorycharts::makePoints(group.variables, model_.series, window)) {
                auto& line = lines[point.segment];
                if (!line) {
                    const bool first = std::none_of(lines.begin(), lines.end(), [&](const auto& l) {
                        return l.second && l.second->name() == QString::fromStdString(point.name);
                    });
                    line = new QLineSeries;
                    line->setName(QString::fromStdString(point.name));
                    QPen pen(colours[point.name]);
                    pen.setWidthF(1.3);
                    line->setPen(pen);
                    chart->addSeries(line);
                    line->attachAxis(x);
                    line->attachAxis(y);
                    // The legend lists each variable once, not each of its segments.
                    if (!first)
                        for (auto* marker : chart->legend()->markers(line)) marker->setVisible(false);
                }
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(point.time.time_since_epoch());
                line->append(static_cast<double>(ms.count()), point.value);
                low = any ? std::min(low, point.value) : point.value;
                high = any ? std::max(high, point.value) : point.value;
                any = true;
            }
            const auto now = clock().now();
            x->setRange(historyDate(window ? window->first : now), historyDate(window ? window->second : now));
            if (any) y->setRange(low == high ? low - 1 : low, low == high ? high + 1 : high);
            auto* view = new HistoryChartView(
                chart,
                [this, variables = group.variables](HistoryChartView* v, std::optional<Clock::WallTime> at) {
                    showValues(v, variables, at);
                },
                [this](Clock::WallTime a, Clock::WallTime b) {
                    if (const auto zoom = memorycharts::zoomFromDrag(a, b)) setZoom(zoom);
                });
            view->setRenderHint(QPainter::Antialiasing);
            view->setFixedHeight(220);
            charts->addWidget(view);
        }
        charts->addStretch(1);
        scroll->setWidget(column);
        box->addWidget(scroll, 1);
    }

    DeviceMemoryModel& model_;
    QVBoxLayout* outer_;
    QWidget* body_ = nullptr;
    std::optional<HistoryRange> zoom_;
};

}  // namespace

QWidget* makeMemoryHistoryPage(DeviceMemoryModel& model) { return new MemoryHistoryPage(model); }

}  // namespace qv
