#include "Quorvantis/ui/meters/LiveChart.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QStackedLayout>
#include <QValueAxis>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/ChartPalette.h"
#include "Quorvantis/ui/meters/ContentUnavailable.h"
#include "Quorvantis/ui/meters/LiveChartRules.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

qint64 liveChartMillis(Clock::WallTime date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

Clock::WallTime liveChartDate(double millis) {
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double, std::milli>(millis)));
}

QString liveChartTimeOfDay(Clock::WallTime date) {
    return QDateTime::fromMSecsSinceEpoch(liveChartMillis(date)).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// The chart itself: follows the pointer and paints the hover card over the plot.
class LiveChartCanvas : public QChartView {
public:
    explicit LiveChartCanvas(LiveChart& owner) : QChartView(new QChart), owner_(owner) {
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
        setMinimumHeight(250);
        chart()->legend()->setAlignment(Qt::AlignBottom);
        chart()->setMargins(QMargins(4, 4, 4, 4));
        chart()->setLocalizeNumbers(true);  // German decimal commas on the value axis
        chart()->setLocale(QLocale(QLocale::German, QLocale::Germany));
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        const QRectF plot = chart()->plotArea();
        if (plot.isEmpty()) return;
        const QPointF inScene = mapToScene(event->position().toPoint());
        if (!plot.contains(inScene)) {
            owner_.setHoverDate(std::nullopt);
            return;
        }
        const QPointF value = chart()->mapToValue(inScene);
        owner_.setHoverDate(liveChartDate(value.x()));
    }
    void leaveEvent(QEvent* event) override {
        owner_.setHoverDate(std::nullopt);
        QChartView::leaveEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QChartView::paintEvent(event);
        if (!owner_.tooltip_ || !owner_.hoverDate_) return;
        const QRectF plot = chart()->plotArea();
        const double x = chart()->mapToPosition(QPointF(static_cast<double>(liveChartMillis(*owner_.hoverDate_)), 0)).x();
        const auto at = tooltipOffset(plot, x - plot.left(), viewport()->width());
        if (!at) return;
        QPainter painter(viewport());
        owner_.tooltip_->paint(painter, *this, *at);
    }

private:
    LiveChart& owner_;
};

LiveChart::LiveChart(std::shared_ptr<DeviceMonitor> monitor, double window, int maxPointsPerSeries, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), window_(window), maxPoints_(maxPointsPerSeries),
      stack_(new QStackedLayout(this)),
      empty_(contentUnavailable("chart.xyaxis.line", QStringLiteral("Keine Messwerte ausgewählt"),
                                QStringLiteral("Wähle links Messwerte aus oder klicke sie in der Übersicht an."))),
      header_(new QWidget), headerRow_(new QHBoxLayout), note_(new QLabel), canvas_(new LiveChartCanvas(*this)) {
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    headerRow_->setSpacing(14);
    column->addLayout(headerRow_);
    note_->setObjectName(QStringLiteral("unitNote"));
    note_->setStyleSheet(QStringLiteral("color: rgb(255,149,0);"));
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addWidget(canvas_, 1);
    stack_->addWidget(empty_);
    stack_->addWidget(header_);
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { redraw(); });
    redraw();
}

LiveChart::~LiveChart() = default;

void LiveChart::setWindow(double seconds) {
    window_ = seconds;
    redraw();
}

void LiveChart::setHoverDate(std::optional<Clock::WallTime> date) {
    if (hoverDate_ == date) return;
    hoverDate_ = date;
    redraw();
}

bool LiveChart::showsEmptyState() const { return stack_->currentWidget() == empty_; }

QChart* LiveChart::chart() const { return canvas_->chart(); }

std::vector<QString> LiveChart::headerTexts() const {
    std::vector<QString> out;
    for (int i = 0; i < headerRow_->count(); ++i)
        if (auto* block = headerRow_->itemAt(i)->widget())
            for (auto* label : block->findChildren<QLabel*>()) out.push_back(label->text());
    return out;
}

void LiveChart::redraw() {
    const auto values = livechart::chosen(monitor_->chartSelection());
    if (values.empty()) {
        tooltip_.reset();
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(header_);

    // Header: one block per chosen value, name in the series colour above the live value.
    while (auto* item = headerRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* block = new QWidget;
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* name = new QLabel(QString::fromStdString(values[i].name()));
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(seriesColour(i).name()));
        std::optional<double> current;
        if (const auto found = monitor_->values().find(values[i].address); found != monitor_->values().end())
            current = found->second;
        auto* value = new QLabel(QString::fromStdString(ValueFormatter::string(current, values[i].unit, values[i].channel)));
        value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
        lines->addWidget(name);
        lines->addWidget(value);
        headerRow_->addWidget(block);
    }
    headerRow_->addStretch();
    const auto note = livechart::unitNote(values);
    note_->setVisible(note.has_value());
    note_->setText(note ? QString::fromStdString(*note) : QString());

    // The chart: bands first, then lines, then the hover marks on top.
    QChart* chart = canvas_->chart();
    chart->removeAllSeries();
    for (auto* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const auto now = clock().now();
    const auto points = livechart::makePoints(values, monitor_->history(), now, window_, maxPoints_);
    auto* timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(window_ > 600 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    const auto start = now - std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(window_));
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(liveChartMillis(start)), QDateTime::fromMSecsSinceEpoch(liveChartMillis(now)));
    auto* valueAxis = new QValueAxis;
    valueAxis->setLabelFormat(QStringLiteral("%.6g"));
    valueAxis->setTitleText(QString::fromStdString(livechart::axisTitle(values)));
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);

    double low = std::numeric_limits<double>::infinity(), high = -low;
    std::map<std::size_t, std::pair<QLineSeries*, QLineSeries*>> bands;
    std::map<std::size_t, QLineSeries*> lines;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(livechart::label(values[i])));
        QPen pen(seriesColour(i));
        pen.setWidthF(1.6);
        line->setPen(pen);
        lines[i] = line;
    }
    for (const auto& point : points) {
        const auto x = static_cast<double>(liveChartMillis(point.date));
        lines[point.seriesIndex]->append(x, point.value);
        low = std::min({low, point.value, point.low});
        high = std::max({high, point.value, point.high});
        if (!point.aggregated) continue;
        auto& band = bands[point.seriesIndex];
        if (!band.first) band = {new QLineSeries, new QLineSeries};
        band.first->append(x, point.high);
        band.second->append(x, point.low);
    }
    std::vector<QAbstractSeries*> unlisted;
    for (auto& [index, band] : bands) {
        auto* area = new QAreaSeries(band.first, band.second);
        QColor fill = seriesColour(index);
        fill.setAlphaF(0.18);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        chart->addSeries(area);
        unlisted.push_back(area);
    }
    for (auto& [index, line] : lines) chart->addSeries(line);

    std::vector<livechart::HoverValue> hovered;
    if (hoverDate_) hovered = livechart::hoverValues(values, monitor_->history(), *hoverDate_, monitor_->device().pollInterval);
    for (const auto& value : hovered) {
        low = std::min(low, value.sample.value);
        high = std::max(high, value.sample.value);
    }
    if (!std::isfinite(low)) low = 0, high = 1;
    const double pad = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 1.0);
    valueAxis->setRange(low - pad, high + pad);
    if (hoverDate_) {
        auto* rule = new QLineSeries;
        const auto x = static_cast<double>(liveChartMillis(*hoverDate_));
        rule->append(x, low - pad);
        rule->append(x, high + pad);
        QColor grey = palette().color(QPalette::PlaceholderText);
        grey.setAlphaF(0.6);
        QPen dashed(grey, 1);
        dashed.setDashPattern({4, 3});
        rule->setPen(dashed);
        chart->addSeries(rule);
        unlisted.push_back(rule);
        for (const auto& value : hovered) {
            auto* dot = new QScatterSeries;
            dot->setMarkerSize(7);  // about 40 square points of area
            dot->setColor(seriesColour(value.seriesIndex));
            dot->setBorderColor(seriesColour(value.seriesIndex));
            dot->append(static_cast<double>(liveChartMillis(value.sample.date)), value.sample.value);
            chart->addSeries(dot);
            unlisted.push_back(dot);
        }
    }
    for (auto* series : chart->series()) {
        series->attachAxis(timeAxis);
        series->attachAxis(valueAxis);
    }
    for (auto* series : unlisted)
        for (auto* marker : chart->legend()->markers(series)) marker->setVisible(false);

    // The card: the first hover sample's time of day, one row per hovered value.
    tooltip_.reset();
    if (!hovered.empty()) {
        ChartTooltip card{liveChartTimeOfDay(hovered.front().sample.date), {}};
        for (const auto& value : hovered) {
            const auto name = value.measurement.name();
            card.rows.push_back({name, QString::fromStdString(name), seriesColour(value.seriesIndex),
                                 QString::fromStdString(ValueFormatter::string(value.sample.value, value.measurement.unit,
                                                                               value.measurement.channel))});
        }
        tooltip_ = std::move(card);
    }
    canvas_->viewport()->update();
}

}  // namespace qv
