// The "Verlauf" page: one line chart per unit, stacked in a scroll area. Moving the mouse over any
// chart shows, in every chart, a cursor at that time with the nearest values; dragging across more than a minute zooms every chart into that span,
// which can be taken over as the download range.
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryChartRules.h"
#include "Quorvantis/ui/meters/MemoryChartTooltip.h"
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

// What every chart of the page shares: the time under the pointer (in any chart) and the span
// being dragged out, so that all charts show the same cursor and the same band.
struct HistorySharedState {
    std::optional<Clock::WallTime> hover;
    std::optional<HistoryRange> drag;
};

// One value under the cursor: the raw point nearest to the hover time, in its line's colour.
struct HistoryHoverValue {
    RecordVariable variable;
    RecordPoint point;
    QColor color;
};

// A chart that reports the time under the pointer and the span of a drag, and draws over itself
// the shared cursor rule, the dots at the nearest points, their tooltip and the drag band.
class HistoryChartView : public QChartView {
public:
    HistoryChartView(QChart* chart, std::vector<RecordVariable> variables, const DeviceMemoryModel& model,
                     const HistorySharedState& shared, std::function<void(std::optional<Clock::WallTime>)> hover,
                     std::function<void(std::optional<HistoryRange>, bool finished)> drag)
        : QChartView(chart), variables_(std::move(variables)), model_(model), shared_(shared),
          hover_(std::move(hover)), drag_(std::move(drag)) {
        setMouseTracking(true);
    }

    // Recomputes the values under the shared hover time; they are drawn on the next paint.
    void refresh() {
        values_.clear();
        if (shared_.hover)
            for (std::size_t i = 0; i < variables_.size(); ++i) {
                const auto found = model_.series.find(variables_[i].id());
                if (found == model_.series.end()) continue;
                if (const auto point = memorycharts::hoverPoint(found->second, *shared_.hover, variables_[i].isCounter()))
                    values_.push_back({variables_[i], *point,
                                       historyPalette()[static_cast<int>(i) % historyPalette().size()]});
            }
        const bool tip = !values_.empty() && !shared_.drag;
        setProperty("hoverTitle", tip ? tooltipTitle() : QString());
        setProperty("hoverDots", tip ? static_cast<int>(values_.size()) : 0);
        setProperty("dragBand", shared_.drag.has_value());
        viewport()->update();
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pressed_ && std::abs(event->position().x() - pressed_->x()) >= 4) drag_(dragSpan(event->position()), false);
        else if (!pressed_) hover_(timeAt(event->position()));
        QChartView::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->position();
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click or a twitch below 4 points is no drag at all.
        if (pressed_) drag_(std::abs(event->position().x() - pressed_->x()) >= 4 ? dragSpan(event->position()) : std::nullopt, true);
        pressed_.reset();
        QChartView::mouseReleaseEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hover_(std::nullopt);
        QChartView::leaveEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QChartView::paintEvent(event);
        const QRectF plot = chart()->plotArea();
        if (!plot.isValid() || chart()->series().isEmpty()) return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent(0x0a84ff);
        if (shared_.drag) {
            QColor band = accent;
            band.setAlphaF(0.15);
            const double a = xAt(shared_.drag->first), b = xAt(shared_.drag->second);
            painter.fillRect(QRectF(QPointF(std::min(a, b), plot.top()), QPointF(std::max(a, b), plot.bottom())), band);
            return;  // no cursor or tooltip while dragging
        }
        if (!shared_.hover) return;
        const double x = xAt(*shared_.hover);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        for (const auto& v : values_) {
            painter.setPen(QPen(palette().color(QPalette::Base), 1.5));
            painter.setBrush(v.color);
            painter.drawEllipse(chart()->mapToPosition(QPointF(msAt(v.point.time), v.point.value)), 4, 4);
        }
        if (values_.empty()) return;
        std::vector<MemoryTooltipRow> rows;
        for (const auto& v : values_)
            rows.push_back({v.color, QString::fromStdString(v.variable.displayName()),
                            QString::fromStdString(memorysummary::valueText(v.point.value, v.variable.unit))});
        paintMemoryTooltip(painter, *this, QPointF(memorycharts::tooltipLeft(x, viewport()->width()), plot.top() + 6),
                           tooltipTitle(), rows);
    }

private:
    static double msAt(Clock::WallTime t) {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    }
    double xAt(Clock::WallTime t) const { return chart()->mapToPosition(QPointF(msAt(t), 0)).x(); }

    QString tooltipTitle() const {
        return QLocale(QLocale::German, QLocale::Germany).toString(historyDate(values_.front().point.time),
                                                                   QStringLiteral("d. MMM yyyy, HH:mm:ss"));
    }

    std::optional<Clock::WallTime> timeAt(QPointF position) const {
        if (!chart()->plotArea().isValid() || chart()->series().isEmpty()) return std::nullopt;
        return historyWall(chart()->mapToValue(position).x());
    }
    std::optional<HistoryRange> dragSpan(QPointF current) const {
        const auto a = timeAt(*pressed_), b = timeAt(current);
        if (!a || !b) return std::nullopt;
        return std::minmax(*a, *b);
    }

    std::vector<RecordVariable> variables_;
    const DeviceMemoryModel& model_;
    const HistorySharedState& shared_;
    std::function<void(std::optional<Clock::WallTime>)> hover_;
    std::function<void(std::optional<HistoryRange>, bool)> drag_;
    std::optional<QPointF> pressed_;
    std::vector<HistoryHoverValue> values_;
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

    void refreshCharts() {
        for (auto* chart : charts_) chart->refresh();
    }

    void build() {
        charts_.clear();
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
                chart, group.variables, model_, shared_,
                [this](std::optional<Clock::WallTime> at) {
                    shared_.hover = at;
                    refreshCharts();
                },
                [this](std::optional<HistoryRange> span, bool finished) {
                    shared_.drag = finished ? std::nullopt : span;
                    refreshCharts();
                    if (finished && span)
                        if (const auto zoom = memorycharts::zoomFromDrag(span->first, span->second)) setZoom(zoom);
                });
            charts_.push_back(view);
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
    HistorySharedState shared_;
    std::vector<HistoryChartView*> charts_;
};

}  // namespace

QWidget* makeMemoryHistoryPage(DeviceMemoryModel& model) { return new MemoryHistoryPage(model); }

}  // namespace qv
