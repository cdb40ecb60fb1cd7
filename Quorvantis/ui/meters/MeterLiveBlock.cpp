#include "Quorvantis/ui/meters/MeterLiveBlock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/MeterLiveRules.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

MeterLiveBlock::MeterLiveBlock(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), dot_(new StatusDot), name_(new QLabel),
      connect_(new QPushButton), grid_(new QWidget), gridLayout_(new QGridLayout(grid_)), commLost_(new QLabel),
      rules_(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto bold = name_->font();
    bold.setWeight(QFont::DemiBold);
    name_->setFont(bold);
    header->addWidget(dot_);
    header->addWidget(name_);
    header->addStretch();
    header->addWidget(connect_);
    layout->addLayout(header);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(14);
    gridLayout_->setVerticalSpacing(3);
    layout->addWidget(grid_);
    commLost_->setText(QStringLiteral("\u2717 Kommunikationsausfall"));
    commLost_->setStyleSheet(QStringLiteral("color: #d0302a;"));
    layout->addWidget(commLost_);
    layout->addLayout(rules_);

    connect(connect_, &QPushButton::clicked, this, [this] {
        if (monitor_->isRunning()) {
            monitor_->disconnectByUser();
        } else {
            monitor_->start();
        }
    });
    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    alarmsSubscription_ = ChangeRelay::on(monitor_->alarms().onChange)->observe([this] { refresh(); });
    refresh();
}

MeterLiveBlock::~MeterLiveBlock() = default;

void MeterLiveBlock::refresh() {
    dot_->setStatus(monitor_->status());
    name_->setText(q(monitor_->device().name));
    connect_->setText(q(MeterLiveRules::connectTitle(*monitor_)));

    grid_->setVisible(MeterLiveRules::showsGrid(*monitor_));
    const auto rows = MeterLiveRules::valueGrid(*monitor_);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* label = gridLayout_->itemAtPosition(r, c) ? qobject_cast<QLabel*>(gridLayout_->itemAtPosition(r, c)->widget())
                                                           : nullptr;
            if (!label) {
                label = new QLabel;
                if (c == 0) label->setStyleSheet(QStringLiteral("color: palette(mid);"));
                gridLayout_->addWidget(label, r, c);
            }
            label->setText(q(c == 0 ? rows[static_cast<std::size_t>(r)].title : rows[static_cast<std::size_t>(r)].value));
        }
    }
    commLost_->setVisible(monitor_->alarms().commLost());

    while (auto* item = rules_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& rule : MeterLiveRules::firingRules(*monitor_)) {
        auto* label = new QLabel(QStringLiteral("\U0001F514 ") + q(rule.summary));
        label->setStyleSheet(rule.severity == AlarmSeverity::alarm ? QStringLiteral("color: #d0302a;")
                                                                   : QStringLiteral("color: #e08a00;"));
        rules_->addWidget(label);
    }
}

QStringList MeterLiveBlock::texts() const {
    QStringList out{name_->text(), connect_->text()};
    if (!grid_->isHidden())
        for (int r = 0; r < gridLayout_->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                if (auto* item = gridLayout_->itemAtPosition(r, c))
                    out << qobject_cast<QLabel*>(item->widget())->text();
    if (!commLost_->isHidden()) out << commLost_->text();
    for (int i = 0; i < rules_->count(); ++i) out << qobject_cast<QLabel*>(rules_->itemAt(i)->widget())->text();
    return out;
}

}  // namespace qv
