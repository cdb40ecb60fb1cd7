#include "Quorvantis/ui/shell/SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/power/PowerReading.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/TrustServices.h"
#include "Quorvantis/ui/limits/LimitsSettingsView.h"
#include "Quorvantis/ui/network/NetMonitorSettingsForm.h"
#include "Quorvantis/ui/pairing/NearbyDevicesSection.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"
#include "Quorvantis/ui/web/WebSettingsView.h"
#include "platform/UserDefaults.h"

namespace qv {

SettingsWindow::SettingsWindow(NetworkMonitor* network, QWidget* parent) : QWidget(parent), tabs_(new QTabWidget) {
    setWindowTitle(QStringLiteral("Einstellungen"));
    resize(960, 640);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Twelve tabs side by side in the window's width, none behind scroll buttons.
    tabs_->setUsesScrollButtons(false);
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    tabs_->addTab(generalPane(), QStringLiteral("Allgemein"));
    tabs_->addTab(networkPane(network), QStringLiteral("Netzwerk"));
    tabs_->addTab(new NotBuiltPage(QStringLiteral("Alarme")), QStringLiteral("Alarme"));
    tabs_->addTab(new LimitsSettingsView(LimitsModel::shared()), QStringLiteral("Grenzwerte"));
    tabs_->addTab(new NotBuiltPage(QStringLiteral("Blackbox")), QStringLiteral("Blackbox"));
    tabs_->addTab(new WebSettingsView, QStringLiteral("Web-App"));
    for (const char* title : {"Push", "Patch-Import"}) tabs_->addTab(new NotBuiltPage(QString::fromUtf8(title)), QString::fromUtf8(title));
    tabs_->addTab(serverPane(), QStringLiteral("Server"));
    for (const char* title : {"Bridges", "Updates", "Zur\u00FCcksetzen"})
        tabs_->addTab(new NotBuiltPage(QString::fromUtf8(title)), QString::fromUtf8(title));
    tabs_->setCurrentIndex(0);
}

QWidget* SettingsWindow::generalPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    auto& defaults = UserDefaults::standard();

    discovery_ = new QCheckBox(QStringLiteral("Beim Start nach Geräten suchen"));
    discovery_->setChecked(defaults.boolValue(discoveryKey, false));
    if (ClientMode::active())
        discovery_->setToolTip(QStringLiteral("Gilt für den Server: er sucht beim Hochfahren nach Geräten"));
    // Through the settings store: as a client this is the server's setting.
    connect(discovery_, &QCheckBox::toggled, this, [](bool on) { SettingsStore::set(nlohmann::json(on), discoveryKey); });
    form->addRow(discovery_);

    sound_ = new QCheckBox(QStringLiteral("Töne bei Alarmen und Warnungen"));
    sound_->setChecked(AlarmSound::enabled());
    sound_->setToolTip(QStringLiteral(
        "Aus = Quorvantis spielt auf diesem Rechner keine Töne mehr ab (Meldungen, Push und Anzeige bleiben)"));
    // Local to this computer: straight into the user defaults, never to a server.
    connect(sound_, &QCheckBox::toggled, this, [](bool on) { UserDefaults::standard().set(soundKey, on); });
    form->addRow(sound_);

    powerUnit_ = new QComboBox;
    powerUnit_->addItem(QStringLiteral("Leistung (kW)"), QStringLiteral("kw"));
    powerUnit_->addItem(QStringLiteral("Strom (A, höchste Phase)"), QStringLiteral("amps"));
    powerUnit_->setCurrentIndex(PowerUnit::current() == PowerUnitMode::amps ? 1 : 0);
    connect(powerUnit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        UserDefaults::standard().set(PowerUnit::settingKey, powerUnit_->itemData(index).toString().toStdString());
    });
    form->addRow(QStringLiteral("Strom anzeigen als"), powerUnit_);

    auto* manual = new QPushButton(QStringLiteral("Quorvantis Handbuch öffnen"));
    connect(manual, &QPushButton::clicked, this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("manual"));
    });
    form->addRow(QStringLiteral("Handbuch"), manual);
    return pane;
}

QWidget* SettingsWindow::networkPane(NetworkMonitor* network) {
    if (!network) {
        auto* empty = new QLabel(QStringLiteral("Keine Netzwerküberwachung in diesem Programm."));
        empty->setAlignment(Qt::AlignCenter);
        empty->setObjectName(QStringLiteral("networkEmpty"));
        return empty;
    }
    // The form is long; in the window's height it scrolls, never wider than the window.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new NetMonitorSettingsForm(*network));
    return scroll;
}

QWidget* SettingsWindow::serverPane() {
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    auto* clockFromClients = new QCheckBox(QStringLiteral("Uhr von gekoppelten Clients stellen lassen (nur ohne Zeitabgleich)"));
    clockFromClients->setChecked(UserDefaults::standard().boolValue(TrustServices::clockFromClientsKey, false));
    clockFromClients->setToolTip(QStringLiteral(
        "Für einen Server ohne Akku-Uhr und ohne Internet: ein gekoppelter Client darf die Systemuhr stellen "
        "(braucht CAP_SYS_TIME). Jede Änderung wird protokolliert."));
    // A paired client must not open the gate it would walk through: only the server itself sets this.
    if (ClientMode::active()) {
        clockFromClients->setEnabled(false);
        clockFromClients->setToolTip(QStringLiteral("Nur am Server selbst einstellbar."));
    }
    connect(clockFromClients, &QCheckBox::toggled, this,
            [](bool on) { SettingsStore::set(nlohmann::json(on), TrustServices::clockFromClientsKey); });
    column->addWidget(clockFromClients);
    column->addWidget(new NearbyDevicesSection);
    column->addStretch(1);
    return pane;
}

}  // namespace qv
