#include "Quorvantis/ui/meters/DeviceDetailView.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Quorvantis/ui/shell/ElidedLabel.h"
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/remote/ClientMode.h"
#include "Quorvantis/ui/alarms/AlarmBanner.h"
#include "Quorvantis/ui/alarms/AlarmsView.h"
#include "Quorvantis/ui/meters/DeviceMemoryView.h"
#include "Quorvantis/ui/meters/LiveView.h"
#include "Quorvantis/ui/meters/StatusBar.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"

namespace qv {

DeviceDetailView::DeviceDetailView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), tab_(DetailTabs::stored()),
      banner_(new AlarmBanner(monitor_->alarms(), [this] { selectTab(DetailTab::alarms); })),
      picker_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)), statusBar_(new StatusBar(monitor_)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 8, 12, 8);
    head->setSpacing(10);
    auto* title = new QLabel(QString::fromStdString(monitor_->device().name));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = new ElidedLabel;
    subtitle->setText(QString::fromStdString(monitor_->device().connectionSummary()));
    subtitle->setToolTip(subtitle->text());
    subtitle->setObjectName(QStringLiteral("subtitle"));
    head->addWidget(title);
    head->addWidget(subtitle, 1);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    picker_->setExclusive(true);
    for (const auto tab : DetailTabs::offered(ClientMode::active())) {
        auto* segment = new QPushButton(QString::fromStdString(std::string(DetailTabs::title(tab))));
        segment->setCheckable(true);
        segment->setChecked(tab == tab_);
        picker_->addButton(segment, static_cast<int>(tab));
        segments->addWidget(segment);
    }
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) { selectTab(static_cast<DetailTab>(id)); });
    head->addLayout(segments);

    layout_->addLayout(head);
    layout_->addWidget(banner_);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout_->addWidget(line);
    layout_->addWidget(statusBar_);
    showTab();
}

DeviceDetailView::~DeviceDetailView() = default;

void DeviceDetailView::selectTab(DetailTab tab) {
    DetailTabs::store(tab);
    if (tab == tab_ && content_) return;
    tab_ = tab;
    if (auto* segment = picker_->button(static_cast<int>(tab))) segment->setChecked(true);
    showTab();
}

void DeviceDetailView::showTab() {
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    if (tab_ == DetailTab::alarms) {
        content_ = new AlarmsView(monitor_);
    } else if (tab_ == DetailTab::live) {
        content_ = new LiveView(monitor_);
    } else if (tab_ == DetailTab::memory && !ClientMode::active()) {
        content_ = new DeviceMemoryView(monitor_);
    } else {
        content_ = new NotBuiltPage(QString::fromStdString(std::string(DetailTabs::title(tab_))));
    }
    // Between the banner and the divider above the status line.
    layout_->insertWidget(2, content_, 1);
}

}  // namespace qv
