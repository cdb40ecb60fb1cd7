// The "Verbrauch" page: the energy of the shown counter per hour, day or month as bars with the
// total over the loaded range, and the energy integrated from the total active power.
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <functional>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryChartRules.h"
#include "Quorvantis/ui/meters/MemoryChartTooltip.h"
#include "Quorvantis/ui/meters/MemoryResultPages.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

QString consumptionPageBarTitle(Clock::WallTime start, DeviceMemoryModel::Bucket bucket) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto at = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());
    switch (bucket) {
        case DeviceMemoryModel::Bucket::hour:
            return german.toString(at, QStringLiteral("d. MMM yyyy, HH:mm")) + QStringLiteral(" – ") +
                   german.toString(at.addSecs(3600), QStringLiteral("HH:mm"));
        case DeviceMemoryModel::Bucket::day: return german.toString(at, QStringLiteral("dddd, d. MMMM yyyy"));
        case DeviceMemoryModel::Bucket::month: return german.toString(at, QStringLiteral("MMMM yyyy"));
    }
    return {};
}

QColor consumptionAccent() { return QColor(0x0a84ff); }

// The bar chart: every bar spans its calendar unit on a time axis; while one is hovered the others
// are dimmed to 0.4 and a tooltip sits next to the hover time.
class ConsumptionChartView : public QChartView {
public:
    using Bar = DeviceMemoryModel::ConsumptionBar;

    ConsumptionChartView(QChart* chart, QDateTimeAxis* x, QValueAxis* y, std::vector<Bar> bars,
                         DeviceMemoryModel::Bucket bucket)
        : QChartView(chart), bars_(std::move(bars)), bucket_(bucket) {
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
        all_ = addBars(x, y);
        hovered_ = addBars(x, y);
        double high = 0;
        std::optional<Clock::WallTime> first, last;
        for (const auto& bar : bars_) {
            const auto [begin, end] = span(bar.start);
            high = std::max(high, bar.value / 1000);
            first = first ? std::min(*first, begin) : begin;
            last = last ? std::max(*last, end) : end;
        }
        appendBars(all_, bars_);
        const auto now = clock().now();
        x->setRange(consumptionDate(first.value_or(now)), consumptionDate(last.value_or(now)));
        y->setRange(0, high > 0 ? high * 1.05 : 1);
    }

    std::function<void(const std::optional<Bar>&)> onHover;

    // An empty title hides the tooltip.
    void setTooltip(QString title, std::vector<MemoryTooltipRow> rows) {
        title_ = std::move(title);
        rows_ = std::move(rows);
        setProperty("tooltipTitle", title_);
        viewport()->update();
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        setHover(timeAt(event->position()));
        QChartView::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        setHover(std::nullopt);
        QChartView::leaveEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QChartView::paintEvent(event);
        const QRectF plot = chart()->plotArea();
        if (title_.isEmpty() || !hover_ || !plot.isValid()) return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const double x = chart()->mapToPosition(QPointF(msOf(*hover_), 0), areas_.front()).x();
        paintMemoryTooltip(painter, *this, QPointF(memorycharts::tooltipLeft(x, viewport()->width()), plot.top() + 6),
                           title_, rows_);
    }

private:
    static double msOf(Clock::WallTime t) {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    }
    static QDateTime consumptionDate(Clock::WallTime t) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msOf(t))); }

    // The calendar unit of a bar, from its start to the start of the next hour, day or month.
    std::pair<Clock::WallTime, Clock::WallTime> span(Clock::WallTime start) const {
        const auto at = consumptionDate(start);
        const QDateTime end = bucket_ == DeviceMemoryModel::Bucket::hour ? at.addSecs(3600)
                              : bucket_ == DeviceMemoryModel::Bucket::day ? at.addDays(1)
                                                                          : at.addMonths(1);
        return {start, Clock::WallTime(std::chrono::milliseconds(end.toMSecsSinceEpoch()))};
    }

    QLineSeries* addBars(QDateTimeAxis* x, QValueAxis* y) {
        auto* upper = new QLineSeries(this);
        auto* area = new QAreaSeries(upper);
        area->setPen(Qt::NoPen);
        area->setColor(consumptionAccent());
        chart()->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
        areas_.push_back(area);
        return upper;
    }

    // Each bar as a rectangle of the step outline, a little narrower than its unit to leave a gap.
    void appendBars(QLineSeries* line, const std::vector<Bar>& bars) const {
        QList<QPointF> points;
        for (const auto& bar : bars) {
            const auto [begin, end] = span(bar.start);
            const double a = msOf(begin), b = msOf(end), inset = (b - a) * 0.1;
            points << QPointF(a + inset, 0) << QPointF(a + inset, bar.value / 1000) << QPointF(b - inset, bar.value / 1000)
                   << QPointF(b - inset, 0);
        }
        line->replace(points);
    }

    std::optional<Clock::WallTime> timeAt(QPointF position) const {
        if (!chart()->plotArea().isValid()) return std::nullopt;
        const double ms = chart()->mapToValue(position, areas_.front()).x();
        return Clock::WallTime(std::chrono::milliseconds(static_cast<long long>(ms)));
    }

    void setHover(std::optional<Clock::WallTime> at) {
        hover_ = at;
        const auto bar = memorycharts::hoveredBar(bars_, bucket_, at);
        QColor dimmed = consumptionAccent();
        if (bar) dimmed.setAlphaF(0.4);
        areas_.front()->setColor(dimmed);
        appendBars(hovered_, bar ? std::vector<Bar>{*bar} : std::vector<Bar>{});
        if (onHover) onHover(bar);
    }

    std::vector<Bar> bars_;
    DeviceMemoryModel::Bucket bucket_;
    QLineSeries* all_ = nullptr;
    QLineSeries* hovered_ = nullptr;
    std::vector<QAreaSeries*> areas_;
    std::optional<Clock::WallTime> hover_;
    QString title_;
    std::vector<MemoryTooltipRow> rows_;
};

// The page with its own state (bucket, chosen counter); rebuilt in place when either changes.
class MemoryConsumptionPage : public QWidget {
public:
    explicit MemoryConsumptionPage(DeviceMemoryModel& model) : model_(model), outer_(new QVBoxLayout(this)) {
        setObjectName(QStringLiteral("consumptionPage"));
        outer_->setContentsMargins(0, 0, 0, 0);
        build();
    }

private:
    void rebuild() {
        outer_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        build();
    }

    void build() {
        body_ = new QWidget;
        layout_ = new QVBoxLayout(body_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(12);
        outer_->addWidget(body_);
        const auto counter = memorycharts::shownCounter(model_.loaded, counterID_);
        if (counter) {
            const auto bars = model_.consumption(*counter, bucket_);
            double total = 0;
            for (const auto& bar : bars) total += bar.value;
            auto* head = new QHBoxLayout;
            auto* sum = new QVBoxLayout;
            auto* caption = new QLabel(QStringLiteral("Summe im Zeitraum"));
            caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
            auto* totalText = new QLabel(QString::fromStdString(ValueFormatter::energy(total, counter->unit)));
            totalText->setObjectName(QStringLiteral("consumptionTotal"));
            QFont big = totalText->font();
            big.setPointSizeF(big.pointSizeF() * 1.6);
            big.setBold(true);
            totalText->setFont(big);
            sum->addWidget(caption);
            sum->addWidget(totalText);
            head->addLayout(sum);
            head->addStretch(1);
            std::vector<RecordVariable> counters;
            for (const auto& v : model_.loaded)
                if (v.isCounter()) counters.push_back(v);
            if (counters.size() >= 2) {
                auto* menu = new QComboBox;
                for (const auto& c : counters) menu->addItem(QString::fromStdString(c.displayName()), QString::fromStdString(c.id()));
                menu->setCurrentIndex(menu->findData(QString::fromStdString(counter->id())));
                connect(menu, &QComboBox::activated, this, [this, menu](int index) {
                    counterID_ = menu->itemData(index).toString().toStdString();
                    rebuild();
                });
                head->addWidget(menu);
            }
            auto* group = new QButtonGroup(body_);
            for (const auto bucket : {DeviceMemoryModel::Bucket::hour, DeviceMemoryModel::Bucket::day,
                                      DeviceMemoryModel::Bucket::month}) {
                auto* segment = new QPushButton(QStringLiteral("je ") +
                                                QString::fromStdString(std::string(DeviceMemoryModel::label(bucket))));
                segment->setCheckable(true);
                segment->setChecked(bucket == bucket_);
                group->addButton(segment, static_cast<int>(bucket));
                head->addWidget(segment);
            }
            connect(group, &QButtonGroup::idClicked, this, [this](int id) {
                bucket_ = static_cast<DeviceMemoryModel::Bucket>(id);
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            layout_->addLayout(head);

            // The bars drawn on a time axis, so that the pointer maps to a time and the hovered bar
            // is found by its calendar unit rather than by what the pointer touches.
            auto* chart = new QChart;
            chart->legend()->hide();
            auto* x = new QDateTimeAxis;
            x->setTitleText(QStringLiteral("Zeit"));
            x->setFormat(bucket_ == DeviceMemoryModel::Bucket::hour ? QStringLiteral("dd.MM. HH:mm")
                         : bucket_ == DeviceMemoryModel::Bucket::day ? QStringLiteral("dd.MM.")
                                                                    : QStringLiteral("MM.yyyy"));
            auto* y = new QValueAxis;
            y->setTitleText(QStringLiteral("k") + QString::fromStdString(counter->unit));
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            auto* view = new ConsumptionChartView(chart, x, y, bars, bucket_);
            view->onHover = [this, view, counter = *counter, bucket = bucket_](const std::optional<DeviceMemoryModel::ConsumptionBar>& bar) {
                if (!bar) return view->setTooltip({}, {});
                // The energy in the accent colour; the cost, where known, without a swatch.
                std::vector<MemoryTooltipRow> rows{{consumptionAccent(), QString::fromStdString(counter.displayName()),
                                                    QString::fromStdString(ValueFormatter::energy(bar->value, counter.unit))}};
                if (const auto cost = model_.consumptionCost(bar->value, counter.unit))
                    rows.push_back({QColor(), QStringLiteral("Kosten"), QString::fromStdString(*cost)});
                view->setTooltip(consumptionPageBarTitle(bar->start, bucket), std::move(rows));
            };
            view->setMinimumHeight(260);
            layout_->addWidget(view, 1);
            if (model_.counterResolution > 0) {
                auto* note = new QLabel(QStringLiteral("Hinweis: Die Weboberfläche liefert Zählerstände mit 6 Stellen – Auflösung ca. ") +
                                        QString::fromStdString(ValueFormatter::energy(model_.counterResolution, "Wh")) +
                                        QStringLiteral(". Für kurze Zeiträume ist die integrierte Leistung genauer."));
                note->setWordWrap(true);
                note->setStyleSheet(QStringLiteral("color: palette(mid);"));
                layout_->addWidget(note);
            }
        } else {
            auto* title = new QLabel(QStringLiteral("Kein Energiezähler geladen"));
            title->setObjectName(QStringLiteral("placeholderTitle"));
            title->setAlignment(Qt::AlignCenter);
            auto* description = new QLabel(QStringLiteral("Wähle links „Wirkenergie Σ“ (Aufzeichnung 1) aus und lade erneut."));
            description->setAlignment(Qt::AlignCenter);
            layout_->addStretch(1);
            layout_->addWidget(title);
            layout_->addWidget(description);
            layout_->addStretch(1);
        }
        if (const auto power = memorycharts::totalPower(model_.loaded)) {
            if (const auto energy = model_.integratedEnergy(*power)) {
                auto* box = new QGroupBox;
                auto* row = new QHBoxLayout(box);
                row->addWidget(new QLabel(QStringLiteral("Energie aus Wirkleistung Σ (Minutenwerte integriert)")));
                row->addStretch(1);
                auto* value = new QLabel(QString::fromStdString(ValueFormatter::energy(*energy, "Wh")));
                value->setObjectName(QStringLiteral("integratedEnergy"));
                row->addWidget(value);
                layout_->addWidget(box);
            }
        }
    }

    DeviceMemoryModel& model_;
    QVBoxLayout* outer_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    DeviceMemoryModel::Bucket bucket_ = DeviceMemoryModel::Bucket::day;
    std::optional<std::string> counterID_;
};

}  // namespace

QWidget* makeMemoryConsumptionPage(DeviceMemoryModel& model) { return new MemoryConsumptionPage(model); }

}  // namespace qv
