#include "Quorvantis/ui/network/NetworkView.h"

#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "Quorvantis/health/HealthConfig.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/infra/InfraDeviceList.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/layout/FlowLayout.h"
#include "Quorvantis/ui/network/DMXMonitorView.h"
#include "Quorvantis/ui/network/EventsView.h"
#include "Quorvantis/ui/network/InfraDevicesView.h"
#include "Quorvantis/ui/network/InterfaceMenu.h"
#include "Quorvantis/ui/network/LightingOverview.h"
#include "Quorvantis/ui/network/NetDeviceEditor.h"
#include "Quorvantis/ui/network/NetDevicesView.h"
#include "Quorvantis/ui/network/NetOverview.h"
#include "Quorvantis/ui/network/NetSettingsButton.h"
#include "Quorvantis/ui/network/UniversesView.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

const QString accent = QStringLiteral("#0a84ff");

QString tabButtonStyle(bool highlighted) {
    if (highlighted)
        return QStringLiteral("QToolButton { padding: 4px 8px; border: none; border-radius: 6px; "
                              "background: rgba(10, 132, 255, 46); color: %1; }")
            .arg(accent);
    return QStringLiteral("QToolButton { padding: 4px 8px; border: none; border-radius: 6px; background: transparent; }");
}

// A page of another area that is not part of this build yet, under its tab title.
QWidget* standIn(std::string_view title) { return new NotBuiltPage(q(title)); }

// NDI sources heard by the NDI watch; the watch lists none in this build yet.
std::size_t heardNDISources() { return 0; }

}  // namespace

NetworkView::NetworkView(NetworkMonitor& net, DeviceStore& store, Scope scope, QWidget* parent)
    : QWidget(parent), net_(net), store_(store), scope_(scope), shown_(NetworkTabs::defaultTab(scope)),
      state_(new QLabel), interfaceSlot_(new QWidget), settingsSlot_(new QWidget), add_(new QToolButton),
      startStop_(new QToolButton), tabRow_(new QWidget), tabFlow_(new FlowLayout(2)), errors_(new QWidget),
      errorBox_(new QVBoxLayout), contentBox_(new QVBoxLayout) {
    setWindowTitle(q(NetworkTabs::title(scope_)));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);

    // The header: the top row, then the tab row.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(14, 8, 14, 8);
    header->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    state_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    top->addWidget(state_);
    top->addStretch();
    // The adapter menu and the monitor settings button.
    interfaceMenu_ = new InterfaceMenu(net_, store_);
    settingsButton_ = new NetSettingsButton(net_);
    for (auto [slot, control] : {std::pair<QWidget*, QWidget*>{interfaceSlot_, interfaceMenu_}, {settingsSlot_, settingsButton_}}) {
        auto* box = new QHBoxLayout(slot);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(control);
        top->addWidget(slot);
    }
    add_->setText(QStringLiteral("Gerät"));
    setSymbol(add_, "plus");
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(add_, &QToolButton::clicked, this, [this] { add(); });
    if (scope_ == Scope::modernLighting) {
        // Out of sight and out of reach, but it keeps its place so the start/stop button does not move.
        auto* hidden = new QGraphicsOpacityEffect(add_);
        hidden->setOpacity(0);
        add_->setGraphicsEffect(hidden);
        add_->setEnabled(false);
    }
    top->addWidget(add_);
    connect(startStop_, &QToolButton::clicked, this, [this] {
        if (net_.isRunning()) net_.stop();
        else net_.start();
        refresh();
    });
    startStop_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->addWidget(startStop_);
    header->addLayout(top);
    tabRow_->setLayout(tabFlow_);
    header->addWidget(tabRow_);
    page->addLayout(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    page->addWidget(divider);

    errorBox_->setContentsMargins(0, 0, 0, 0);
    errorBox_->setSpacing(0);
    errors_->setLayout(errorBox_);
    page->addWidget(errors_);

    contentBox_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(contentBox_, 1);
    refresh();
}

NetworkView::~NetworkView() = default;

NetworkTab NetworkView::storedTab() const {
    return NetworkTabs::storedTab(scope_, UserDefaults::standard().get(std::string(NetworkTabs::storeKey(scope_))));
}

void NetworkView::refresh() {
    const bool running = net_.isRunning();
    state_->setText(running ? QStringLiteral("Überwachung läuft") : QStringLiteral("Überwachung aus"));
    startStop_->setText(running ? QStringLiteral("Stoppen") : QStringLiteral("Überwachen"));
    setSymbol(startStop_, running ? "pause.fill" : "play.fill");
    startStop_->setStyleSheet(running ? QStringLiteral("QToolButton { color: #8a8a8a; }")
                                      : QStringLiteral("QToolButton { color: %1; }").arg(accent));
    rebuildErrors();
    interfaceMenu_->refresh();
    settingsButton_->refresh();

    const auto visible = NetworkTabs::visibleTabs(scope_, TabConditions::of(net_));
    if (visible != visible_ || tabButtons_.empty()) {
        visible_ = visible;
        rebuildTabRow();
    }
    markTabRow();
    showContent(true);
}

void NetworkView::choose(Tab tab) {
    UserDefaults::standard().set(std::string(NetworkTabs::storeKey(scope_)), std::string(NetworkTabs::rawValue(tab)));
    markTabRow();
    showContent(true);
}

void NetworkView::rebuildTabRow() {
    for (auto* button : tabButtons_) {
        tabFlow_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    tabButtons_.clear();
    for (auto tab : visible_) {
        auto* button = new QToolButton;
        button->setText(buttonText(NetworkTabs::headerLabel(tab)));
        button->setProperty("tab", q(NetworkTabs::rawValue(tab)));
        setSymbol(button, NetworkTabs::icon(tab));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, tab] { choose(tab); });
        tabFlow_->addWidget(button);
        tabButtons_.push_back(button);
    }
}

// The highlight follows the stored value, not the shown tab: a hidden stored tab highlights nothing.
void NetworkView::markTabRow() {
    const auto stored = storedTab();
    for (std::size_t i = 0; i < tabButtons_.size() && i < visible_.size(); ++i) {
        const bool highlighted = visible_[i] == stored;
        tabButtons_[i]->setProperty("highlighted", highlighted);
        tabButtons_[i]->setStyleSheet(tabButtonStyle(highlighted));
    }
}

void NetworkView::rebuildErrors() {
    const auto& errors = net_.errors();
    if (errors == shownErrors_ && errorLabels_.size() == errors.size()) return;
    shownErrors_ = errors;
    while (auto* item = errorBox_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    errorLabels_.clear();
    for (const auto& error : errors) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(14, 6, 14, 0);
        row->setSpacing(4);
        auto* symbol = new QLabel(symbolStandIn("exclamationmark.triangle.fill"));
        setSymbol(symbol, "exclamationmark.triangle.fill");
        auto* text = new QLabel(q(error));
        for (auto* label : {symbol, text}) applyTint(label, AlarmTint::orange);
        row->addWidget(symbol);
        row->addWidget(text, 1);
        errorBox_->addWidget(line);
        errorLabels_.push_back(text);
    }
    errors_->setVisible(!errors.empty());
}

void NetworkView::showContent(bool refreshKept) {
    const auto shown = NetworkTabs::shownTab(visible_, storedTab());
    if (content_ && shown == shown_) {
        if (auto* hub = qobject_cast<SubTabs*>(content_)) {
            hub->setItems(hubItems(shown));
            if (refreshKept) hub->refresh();
        } else if (auto* live = dynamic_cast<LivePage*>(content_); live && refreshKept) {
            live->refresh();
        }
        return;
    }
    shown_ = shown;
    if (content_) {
        contentBox_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = makeContent(shown_);
    contentBox_->addWidget(content_, 1);
}

// Each tab's content. The stand-ins are pages of other areas that join later: the problems,
// console hardware, map, node, MA-Net, RDM, DMX test and console diagnosis pages.
QWidget* NetworkView::makeContent(Tab tab) {
    switch (tab) {
    case Tab::overview:
        return new NetOverview(net_);
    case Tab::lightOverview:
        return new LightingOverview(net_);
    case Tab::universes:
        return new UniversesView(net_);
    case Tab::dmx:
        return new DMXMonitorView(net_);
    case Tab::events:
        return new EventsView(net_);
    case Tab::devicesHub:
        return new SubTabs(NetworkTabs::devicesHubKey, hubItems(tab));
    case Tab::switchesHub:
        return new SubTabs(NetworkTabs::switchesHubKey, hubItems(tab));
    case Tab::servicesHub:
        return new SubTabs(NetworkTabs::servicesHubKey, hubItems(tab));
    default:
        return standIn(NetworkTabs::headerLabel(tab));
    }
}

std::vector<SubTabs::Item> NetworkView::hubItems(Tab hub) {
    std::vector<SubTabs::Item> items;
    const auto add = [&](const std::string& title, std::function<QWidget*()> make) {
        items.push_back({title, std::move(make)});
    };
    const auto standInFor = [&](const std::string& title) { add(title, [title] { return standIn(title); }); };
    switch (hub) {
    case Tab::devicesHub:
        add("Liste", [this] {
            return new NetDevicesView(
                net_, [this](const NetDevice& device) { edit(device); },
                [this](const std::optional<NetDevice>& device) { this->add(device); });
        });
        standInFor("Adressen");
        break;
    case Tab::switchesHub:
        for (const auto& category : InfraDeviceList::presentCategories(net_))
            add(std::string(category.title()), [this, category] { return new InfraDevicesView(net_, category); });
        standInFor("Auslastung");
        standInFor("VLANs");
        break;
    case Tab::servicesHub: {
        const HealthConfig* health = net_.health() ? &net_.health()->config() : nullptr;
        const bool ndi = NetworkTabs::ndiMatters(heardNDISources(), health ? health->ndiExpected.size() : 0,
                                                 health ? health->ndiDiscoveryServers.size() : 0);
        for (const auto& title : NetworkTabs::servicesHubItems(ndi)) standInFor(title);
        break;
    }
    default: break;
    }
    return items;
}

void NetworkView::add(const std::optional<NetDevice>& device) {
    openEditor(device ? *device : NetworkTabs::newDevice(), true);
}

void NetworkView::edit(const NetDevice& device) { openEditor(device, false); }

void NetworkView::save(const NetDevice& device) {
    net_.upsert(device);
    if (sheet_) sheet_->accept();
    refresh();
}

// The editor sheet for the device: it edits a copy and hands it to save().
void NetworkView::openEditor(const NetDevice& device, bool isNew) {
    if (sheet_) sheet_->reject();
    isNew_ = isNew;
    editing_ = device;
    auto* sheet = new NetDeviceEditor(net_, device, isNew, [this](const NetDevice& saved) { save(saved); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(q(device.name));
    sheet_ = sheet;
    // Closing the sheet, by saving or cancelling, ends the editing.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (sheet_ != sheet) return;
        sheet_ = nullptr;
        editing_.reset();
    });
    sheet->open();
}

}  // namespace qv
