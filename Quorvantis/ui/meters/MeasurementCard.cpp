#include "Quorvantis/ui/meters/MeasurementCard.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Quorvantis/ui/meters/NumberText.h"
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/ElidedLabel.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

QString measurementRowBackground(overview::RowTint tint) {
    switch (tint) {
    case overview::RowTint::warning: return QStringLiteral("rgba(255,149,0,38)");
    case overview::RowTint::alarm: return QStringLiteral("rgba(255,59,48,38)");
    case overview::RowTint::selected: return QStringLiteral("rgba(0,122,255,20)");
    case overview::RowTint::clear: break;
    }
    return QStringLiteral("transparent");
}

QString measurementValueColour(overview::ValueTint tint) {
    switch (tint) {
    case overview::ValueTint::orange: return QStringLiteral("rgb(255,149,0)");
    case overview::ValueTint::red: return QStringLiteral("rgb(255,59,48)");
    case overview::ValueTint::primary: break;
    }
    return QStringLiteral("palette(text)");
}

}  // namespace

ValueRow::ValueRow(MeasuredValue measurement, QString label, std::function<void()> toggle, QWidget* parent)
    : QFrame(parent), measurement_(std::move(measurement)), toggle_(std::move(toggle)), dot_(new QLabel),
      label_(new ElidedLabel), value_(new NumberText(0.6)), unit_(new QLabel),
      notDelivered_(new QLabel(QStringLiteral("nicht geliefert"))) {
    setObjectName(QStringLiteral("valueRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(6);
    dot_->setFixedSize(6, 6);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    label_->setText(label);
    row->addWidget(label_, 1);
    row->addSpacing(8);
    QFont big = value_->font();
    big.setPixelSize(20);
    big.setWeight(QFont::Medium);
    value_->setFont(big);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value_);
    unit_->setFixedWidth(38);
    unit_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    row->addWidget(unit_);
    notDelivered_->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    row->addWidget(notDelivered_);
    notDelivered_->hide();
}

QString ValueRow::labelText() const { return label_->text(); }
QString ValueRow::valueText() const { return value_->text(); }
QString ValueRow::unitText() const { return unit_->text(); }

void ValueRow::display(std::optional<double> value, bool selected, std::optional<AlarmSeverity> alarm, bool missing) {
    missing_ = missing;
    selected_ = selected;
    tint_ = missing ? overview::RowTint::clear : overview::rowTint(alarm, selected);
    const auto text = ValueFormatter::format(value, measurement_.unit, measurement_.channel);
    value_->setNumber(QString::fromStdString(text.value));
    unit_->setText(QString::fromStdString(text.unit));
    value_->setVisible(!missing);
    unit_->setVisible(!missing);
    notDelivered_->setVisible(missing);
    setCursor(missing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setToolTip(QString::fromStdString(missing ? overview::missingToolTip(measurement_) : overview::rowToolTip(measurement_)));
    label_->setStyleSheet(missing ? QStringLiteral("color: palette(midlight);") : QStringLiteral("color: palette(mid);"));
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                            .arg(selected && !missing ? QStringLiteral("rgb(0,122,255)") : QStringLiteral("transparent")));
    value_->setStyleSheet(QStringLiteral("color: %1;").arg(measurementValueColour(overview::valueTint(alarm))));
    setStyleSheet(QStringLiteral("#valueRow { background: %1; border-radius: 5px; }").arg(measurementRowBackground(tint_)));
}

void ValueRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!missing_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle_)
        toggle_();
    QFrame::mouseReleaseEvent(event);
}

MeasurementCard::MeasurementCard(const QString& title, std::string_view icon, std::vector<MeasuredValue> measurements,
                                 std::shared_ptr<DeviceMonitor> monitor, LabelStyle labelStyle, QWidget* parent)
    : QFrame(parent), monitor_(std::move(monitor)), heading_(new QLabel(title)) {
    setObjectName(QStringLiteral("measurementCard"));
    setStyleSheet(QStringLiteral("#measurementCard { background: palette(base); border: 1px solid rgba(0,0,0,20); "
                                 "border-radius: 10px; }"));
    setSymbol(heading_, icon);
    heading_->setStyleSheet(QStringLiteral("font-weight: 600; color: palette(mid);"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(heading_);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    for (auto& value : measurements) {
        const QString label = QString::fromStdString(labelStyle == LabelStyle::channel ? value.channel
                                                                                        : overview::groupLabel(value.group));
        const int address = value.address;
        auto* row = new ValueRow(std::move(value), label, [this, address] {
            monitor_->setChartSelection(overview::toggled(monitor_->chartSelection(), address));
        });
        rows_.push_back(row);
        rows->addWidget(row);
    }
    column->addLayout(rows);
    column->addStretch();
    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    alarmsSubscription_ = ChangeRelay::on(monitor_->alarms().onChange)->observe([this] { refresh(); });
    refresh();
}

MeasurementCard::~MeasurementCard() = default;

QString MeasurementCard::title() const { return heading_->text(); }

void MeasurementCard::refresh() {
    const auto& values = monitor_->values();
    for (auto* row : rows_) {
        const int address = row->measurement().address;
        std::optional<double> value;
        if (const auto found = values.find(address); found != values.end()) value = found->second;
        row->display(value, monitor_->chartSelection().count(address) > 0, monitor_->alarms().severity(address),
                  monitor_->notDelivered().count(address) > 0);
    }
}

}  // namespace qv
