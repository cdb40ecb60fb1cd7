#include "Quorvantis/ui/meters/DeviceRow.h"

#include "Quorvantis/ui/shell/ElidedLabel.h"
#include "Quorvantis/ui/shell/SidebarRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

DeviceRow::DeviceRow(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), dot_(new StatusDot), name_(new QLabel), connection_(new ElidedLabel),
      profile_(new QLabel), badge_(new QLabel), recording_(new QLabel) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(10);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QFont medium = name_->font();
    medium.setWeight(QFont::Medium);
    name_->setFont(medium);
    QFont caption = connection_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    connection_->setFont(caption);
    connection_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    QFont caption2 = caption;
    caption2.setPointSizeF(caption.pointSizeF() * 0.9);
    profile_->setFont(caption2);
    profile_->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    column->addWidget(name_);
    column->addWidget(connection_);
    column->addWidget(profile_);
    row->addLayout(column, 1);
    QFont bold = caption;
    bold.setBold(true);
    badge_->setFont(bold);
    badge_->setStyleSheet(QStringLiteral("color: white; background: rgb(255,59,48); border-radius: 8px; padding: 2px 6px;"));
    setSymbol(badge_, "bell.fill");
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    setSymbol(recording_, "record.circle");
    const auto recordingStandIn = symbolStandIn("record.circle");
    recording_->setText(recordingStandIn.isEmpty() ? QStringLiteral("●") : recordingStandIn);
    recording_->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    row->addWidget(recording_, 0, Qt::AlignVCenter);

    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    alarmsSubscription_ = ChangeRelay::on(monitor_->alarms().onChange)->observe([this] { refresh(); });
    refresh();
}

DeviceRow::~DeviceRow() = default;

std::optional<std::string> DeviceRow::profileLine(const DeviceMonitor& monitor) {
    const auto profile = monitor.profile();
    if (profile.isJanitzaNative) return std::nullopt;
    return profile.displayName();
}

void DeviceRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    const QString text = selected ? QStringLiteral("color: %1;").arg(SidebarRow::selectedTextColour(palette()).name())
                                  : QString();
    name_->setStyleSheet(text);
    connection_->setStyleSheet(selected ? text : QStringLiteral("color: palette(mid);"));
    profile_->setStyleSheet(selected ? text : QStringLiteral("color: palette(midlight);"));
}

std::optional<int> DeviceRow::badgeCount(int activeAlarms) {
    if (activeAlarms < 1) return std::nullopt;
    return activeAlarms;
}

void DeviceRow::refresh() {
    const auto& device = monitor_->device();
    dot_->setStatus(monitor_->status());
    name_->setText(QString::fromStdString(device.name));
    connection_->setText(QString::fromStdString(device.connectionSummary()));
    // Looking the profile up reads the profile folder: only when the meter's profile changed, not
    // at every poll.
    const auto profileKey = std::string(ConnectionKindInfo::rawValue(device.kind)) + "\n" + device.profileID;
    if (profileKey != shownProfileKey_) {
        shownProfileKey_ = profileKey;
        const auto line = profileLine(*monitor_);
        profile_->setVisible(line.has_value());
        profile_->setText(QString::fromStdString(line.value_or("")));
    }
    const auto count = badgeCount(monitor_->alarms().activeCount());
    badge_->setVisible(count.has_value());
    if (count) {
        const auto standIn = symbolStandIn("bell.fill");
        badge_->setText((standIn.isEmpty() ? QString() : standIn + QStringLiteral(" ")) + QString::number(*count));
    }
    recording_->setVisible(monitor_->recordingURL().has_value());
}

}  // namespace qv
