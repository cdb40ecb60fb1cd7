// The "Verbrauch" page: the energy of the shown counter per hour, day or month as bars with the
// total over the loaded range, and the energy integrated from the total active power.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QToolTip>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/ui/meters/MemoryChartRules.h"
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

            auto* chart = new QChart;
            chart->legend()->hide();
            auto* set = new QBarSet(QString::fromStdString(counter->displayName()));
            QStringList labels;
            for (const auto& bar : bars) {
                set->append(bar.value / 1000);
                labels << consumptionPageBarTitle(bar.start, bucket_);
            }
            auto* series = new QBarSeries;
            series->append(set);
            chart->addSeries(series);
            auto* x = new QBarCategoryAxis;
            x->append(labels);
            x->setTitleText(QStringLiteral("Zeit"));
            x->setLabelsVisible(bars.size() <= 12);
            auto* y = new QValueAxis;
            y->setTitleText(QStringLiteral("k") + QString::fromStdString(counter->unit));
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            series->attachAxis(x);
            series->attachAxis(y);
            // The hovered bar's title, energy and (for "Wh") its cost.
            const QColor accent(0x0a84ff);
            set->setColor(accent);
            set->setSelectedColor(accent);
            // While a bar is hovered the others are dimmed to 0.4.
            connect(set, &QBarSet::hovered, this, [this, set, accent, bars, unit = counter->unit, bucket = bucket_](bool on, int i) {
                set->deselectAllBars();
                QColor dimmed = accent;
                dimmed.setAlphaF(0.4);
                set->setColor(on ? dimmed : accent);
                if (!on || i < 0 || i >= static_cast<int>(bars.size())) return QToolTip::hideText();
                set->selectBar(i);
                auto tip = consumptionPageBarTitle(bars[static_cast<std::size_t>(i)].start, bucket) + QStringLiteral("\n") +
                           QString::fromStdString(ValueFormatter::energy(bars[static_cast<std::size_t>(i)].value, unit));
                if (const auto cost = model_.consumptionCost(bars[static_cast<std::size_t>(i)].value, unit))
                    tip += QStringLiteral("\nKosten: ") + QString::fromStdString(*cost);
                QToolTip::showText(QCursor::pos(), tip);
            });
            auto* view = new QChartView(chart);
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
