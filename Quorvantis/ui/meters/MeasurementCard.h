#pragma once
// One card of the measurement overview: a heading with its symbol and one row per value. Each row
// shows the live value and its unit, is a switch for the meter's chart selection, is coloured by an
// active alarm rule, and reads "nicht geliefert" (not clickable) for a value the meter does not deliver.
#include <QFrame>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/meters/OverviewRules.h"
#include "core/meters/MeasuredValue.h"

class QLabel;

namespace qv {

class NumberText;

class DeviceMonitor;
class ElidedLabel;

class ValueRow : public QFrame {
    Q_OBJECT
public:
    ValueRow(MeasuredValue measurement, QString label, std::function<void()> toggle, QWidget* parent = nullptr);

    void display(std::optional<double> value, bool selected, std::optional<AlarmSeverity> alarm, bool missing);

    const MeasuredValue& measurement() const { return measurement_; }
    QString labelText() const;
    QString valueText() const;
    QString unitText() const;
    bool missing() const { return missing_; }
    bool selected() const { return selected_; }
    overview::RowTint tint() const { return tint_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MeasuredValue measurement_;
    std::function<void()> toggle_;
    bool missing_ = false;
    bool selected_ = false;
    overview::RowTint tint_ = overview::RowTint::clear;
    QLabel* dot_;
    ElidedLabel* label_;
    NumberText* value_;  // a change rolls into place
    QLabel* unit_;
    QLabel* notDelivered_;
};

class MeasurementCard : public QFrame {
    Q_OBJECT
public:
    enum class LabelStyle { channel, group };

    MeasurementCard(const QString& title, std::string_view icon, std::vector<MeasuredValue> measurements,
                    std::shared_ptr<DeviceMonitor> monitor, LabelStyle labelStyle, QWidget* parent = nullptr);
    ~MeasurementCard() override;

    QString title() const;
    const std::vector<ValueRow*>& rows() const { return rows_; }

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription monitorSubscription_;
    ChangeSubscription alarmsSubscription_;
    QLabel* heading_;
    std::vector<ValueRow*> rows_;
};

}  // namespace qv
