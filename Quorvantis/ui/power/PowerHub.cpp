#include "Quorvantis/ui/power/PowerHub.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/power/PowerReading.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/ui/power/ConnectorViews.h"
#include "Quorvantis/ui/power/DistroTreeView.h"
#include "Quorvantis/ui/power/PowerOverviewView.h"
#include "Quorvantis/ui/powerboards/TovrelindaxView.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/UserDefaults.h"

namespace qv {

PowerHub::PowerHub(DeviceStore& store, NetworkMonitor* net, std::function<void(const std::string&)> select,
                   QWidget* parent)
    : QWidget(parent), store_(store), net_(net), select_(std::move(select)), tabRow_(new QHBoxLayout),
      tabButtons_(new QButtonGroup(this)), body_(new QVBoxLayout) {
    setWindowTitle(QStringLiteral("Strom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 8, 14, 8);
    tabRow_->setSpacing(0);
    header->addStretch();
    header->addLayout(tabRow_);
    header->addStretch();
    // The unit picker: "kW" and "A", kept under "power.unit".
    auto* units = new QButtonGroup(this);
    const bool amps = PowerUnit::current() == PowerUnitMode::amps;
    for (const auto& [label, raw] : {std::pair{"kW", "kw"}, std::pair{"A", "amps"}}) {
        auto* button = new QPushButton(QString::fromUtf8(label));
        button->setCheckable(true);
        button->setChecked((std::string(raw) == "amps") == amps);
        button->setToolTip(
            QStringLiteral("Einheit für Messgeräte, Verteiler und Standorte: Leistung oder Strom der höchsten Phase"));
        units->addButton(button);
        header->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, value = std::string(raw)] {
                    UserDefaults::standard().set(PowerUnit::settingKey, value);
                    // Every figure of the shown tab follows the unit at once.
                    if (auto* live = dynamic_cast<LivePage*>(view_)) live->refresh();
                });
    }
    units->setExclusive(true);
    layout->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(body_, 1);

    connect(tabButtons_, &QButtonGroup::idClicked, this, [this](int id) {
        UserDefaults::standard().set(PowerHubTabs::settingKey, tabs_.at(static_cast<std::size_t>(id)));
        refresh();
    });
    // The first board that appears (or the last that goes) changes the row of tabs; the board
    // page redraws itself.
    boards_ = ChangeRelay::on(TovrelindaxStore::shared().onChange)->observe([this] {
        if (presentTabs() != tabs_) refresh();
    });
    refresh();
}

std::vector<std::string> PowerHub::presentTabs() const {
    bool ups = false;
    if (net_)
        ups = std::any_of(net_->config().devices.begin(), net_->config().devices.end(),
                          [](const NetDevice& d) { return d.role == NetDeviceRole::ups; });
    // No local UPS list in this build.
    return PowerHubTabs::tabs(!TovrelindaxStore::shared().racks.empty(), ups);
}

void PowerHub::refresh() {
    auto tabs = presentTabs();
    const auto current =
        PowerHubTabs::current(UserDefaults::standard().string(PowerHubTabs::settingKey, PowerHubTabs::overview), tabs);
    if (tabs == tabs_ && current == current_ && view_) {
        if (auto* live = dynamic_cast<LivePage*>(view_)) live->refresh();
        return;
    }
    if (tabs != tabs_) {
        for (auto* button : tabButtons_->buttons()) {
            tabButtons_->removeButton(button);
            delete button;
        }
        tabs_ = std::move(tabs);
        for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
            auto* button = new QPushButton(q(tabs_[static_cast<std::size_t>(i)]));
            button->setCheckable(true);
            tabButtons_->addButton(button, i);
            tabRow_->addWidget(button);
        }
        tabButtons_->setExclusive(true);
    }
    current_ = current;
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i)
        tabButtons_->button(i)->setChecked(tabs_[static_cast<std::size_t>(i)] == current_);
    if (view_) {
        body_->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
    }
    if (current_ == PowerHubTabs::overview)
        view_ = new PowerOverviewView(store_, net_, [this](const std::string& id) {
            // After the tap: the overview that asks may be replaced by the move.
            QMetaObject::invokeMethod(this, [this, id] { handleSelection(id); }, Qt::QueuedConnection);
        });
    else if (current_ == "Anschl\u00FCsse")
        view_ = new ConnectorsView(store_);
    else if (current_ == "Verteiler")
        view_ = new TovrelindaxView(TovrelindaxStore::shared(), net_);
    else if (current_ == "Stromplan")
        view_ = new DistroTreeView(PatchStore::shared(), &store_);
    else
        view_ = new NotBuiltPage(q(current_));
    body_->addWidget(view_);
}

void PowerHub::handleSelection(const std::string& id) {
    const auto selection = PowerHubTabs::select(id);
    if (!selection.tab.empty()) {
        UserDefaults::standard().set(PowerHubTabs::settingKey, selection.tab);
        refresh();
        return;
    }
    if (select_) select_(selection.meterID);
}

}  // namespace qv
