#include "Quorvantis/ui/web/WebSettingsView.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <ctime>

#include "core/foundation/CountText.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/web/PinEyeIcon.h"
#include "Quorvantis/ui/web/WebQRCode.h"
#include "Quorvantis/web/WebServer.h"

namespace qv {
namespace {

QString webText(const std::string& text) { return QString::fromStdString(text); }

QLabel* webHint(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: gray; font-size: small;"));
    return label;
}

QLabel* webWarning(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #d9822b; font-size: small;"));
    return label;
}

QLabel* webStatus(bool good, const QString& text) {
    auto* label = new QLabel((good ? QStringLiteral("✓ ") : QStringLiteral("⚠ ")) + text);
    label->setWordWrap(true);
    label->setStyleSheet(good ? QStringLiteral("color: #2e8b57;") : QStringLiteral("color: #d9822b;"));
    return label;
}

void webClear(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        if (auto* inner = item->layout()) {
            webClear(inner);
            inner->deleteLater();
        }
        delete item;
    }
}

void webSendAction(const char* name) {
    if (auto* sender = alarms::RemoteActionSender::installed()) sender->send(name, nlohmann::json::object());
}

bool webPinSet() {
    const auto& web = WebServer::shared();
    if (!web.config().pin.empty()) return true;
    return ClientMode::active() && web.remoteInfo() && web.remoteInfo()->pinSet;
}

template <typename Change>
void webChangeConfig(Change change) {
    WebConfig config = WebServer::shared().config();
    change(config);
    WebServer::shared().setConfig(config);
}

}  // namespace

WebSettingsView::WebSettingsView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Web-App & Fernzugriff"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: large;"));
    outer->addWidget(title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(serverSection());
    column->addWidget(tailscaleSection());
    column->addWidget(addressSection());
    column->addWidget(loginSection());
    column->addWidget(pushSection());
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Both models announce every change; the page re-reads once per burst.
    auto later = [this] {
        if (refreshPosted_) return;
        refreshPosted_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshPosted_ = false;
            refresh();
        });
    };
    WebServer::shared().setChangeHandler(later);
    WebPush::shared().setChangeHandler(later);
    PushService::shared().onChange = later;
    if (!ClientMode::active()) WebServer::shared().refreshTailscale();
    refresh();
}

WebSettingsView::~WebSettingsView() {
    WebServer::shared().setChangeHandler({});
    WebPush::shared().setChangeHandler({});
    PushService::shared().onChange = {};
}

QWidget* WebSettingsView::serverSection() {
    auto* box = new QGroupBox;
    auto* layout = new QVBoxLayout(box);
    if (ClientMode::active()) {
        layout->addWidget(webHint(QStringLiteral("Web-App des Servers – bleibt immer an, der Client verbindet sich darüber")));
    } else {
        enabled_ = new QCheckBox(QStringLiteral("Webserver für die Web-App einschalten"));
        connect(enabled_, &QCheckBox::toggled, this, [](bool on) { webChangeConfig([on](WebConfig& c) { c.enabled = on; }); });
        layout->addWidget(enabled_);
    }
    statusLines_ = new QVBoxLayout;
    layout->addLayout(statusLines_);
    return box;
}

QWidget* WebSettingsView::tailscaleSection() {
    auto* box = new QGroupBox(QStringLiteral("Tailscale (optional)"));
    auto* layout = new QVBoxLayout(box);
    tailscaleLines_ = new QVBoxLayout;
    layout->addLayout(tailscaleLines_);
    auto* reread = new QPushButton(QStringLiteral("Tailscale-Status neu lesen"));
    connect(reread, &QPushButton::clicked, this, [] {
        auto& web = WebServer::shared();
        web.refreshTailscale();
        if (web.config().enabled && !ClientMode::active()) web.restart();
    });
    layout->addWidget(reread, 0, Qt::AlignLeft);
    return box;
}

QWidget* WebSettingsView::addressSection() {
    auto* box = new QGroupBox(QStringLiteral("Adressen für Handy / Browser"));
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    addressLines_ = new QVBoxLayout;
    left->addLayout(addressLines_);
    left->addWidget(webHint(QStringLiteral("FOH-Bildschirm (nur ansehen, Vollbild): Adresse + „/foh“")));
    left->addWidget(webHint(
        QStringLiteral("Handy: Adresse im Browser öffnen → „Zum Startbildschirm hinzufügen“ (iPhone: Teilen → „Zum "
                       "Home-Bildschirm“). Dann läuft sie wie eine App.")));
    row->addLayout(left);
    row->addStretch();
    auto* right = new QVBoxLayout;
    qrImage_ = new QLabel;
    qrImage_->setFixedWidth(150);
    qrImage_->setAlignment(Qt::AlignCenter);
    qrHint_ = webHint(QString());
    qrHint_->setFixedWidth(150);
    qrHint_->setAlignment(Qt::AlignCenter);
    right->addWidget(qrImage_);
    right->addWidget(qrHint_);
    right->addStretch();
    row->addLayout(right);
    layout->addLayout(row);

    allowLAN_ = new QCheckBox(QStringLiteral("Im lokalen Netz erreichbar (alle Adapter)"));
    connect(allowLAN_, &QCheckBox::toggled, this, [](bool on) { webChangeConfig([on](WebConfig& c) { c.allowLAN = on; }); });
    layout->addWidget(allowLAN_);
    lanHint_ = webHint(QString());
    layout->addWidget(lanHint_);

    auto* form = new QFormLayout;
    publicURL_ = new QLineEdit;
    publicURL_->setPlaceholderText(QStringLiteral("https://quorvantis.example.org"));
    connect(publicURL_, &QLineEdit::textEdited, this,
            [](const QString& text) { webChangeConfig([&](WebConfig& c) { c.publicURL = text.toStdString(); }); });
    form->addRow(QStringLiteral("Externe Adresse (optional)"), publicURL_);
    layout->addLayout(form);
    layout->addWidget(webHint(QStringLiteral(
        "Für eigenen Zugang von außen – z. B. Reverse-Proxy (Caddy, nginx), Cloudflare Tunnel, Firmen-VPN oder eigene "
        "Domain. Wird für QR-Code und Push-Absender verwendet. Push aufs Handy braucht eine https://-Adresse mit "
        "gültigem Zertifikat. Tailscale ist dafür nicht nötig.")));
    if (ClientMode::active()) {
        layout->addWidget(new QLabel(QStringLiteral("Port: %1 – nur am Server änderbar").arg(WebServer::shared().config().port)));
    } else {
        port_ = new QSpinBox;
        port_->setRange(1024, 65000);
        port_->setPrefix(QStringLiteral("Port "));
        connect(port_, &QSpinBox::valueChanged, this,
                [](int value) { webChangeConfig([value](WebConfig& c) { c.port = value; }); });
        layout->addWidget(port_, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget* WebSettingsView::loginSection() {
    auto* box = new QGroupBox(QStringLiteral("Anmeldung zum Ansehen"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(webHint(QStringLiteral(
        "Die Web-App zeigt alles an, schaltet aber nichts: Push-Benachrichtigungen abonnieren und Probleme quittieren "
        "geht ohne Anmeldung, alles andere in der Quorvantis-App oder vom gekoppelten Client.")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("PIN")));
    pin_ = new QLineEdit;
    pin_->setEchoMode(QLineEdit::Password);
    row->addWidget(pin_);
    auto* eye = new QPushButton;
    eye->setObjectName(QStringLiteral("pinEye"));
    eye->setIcon(pinEyeIcon(eye->palette().color(QPalette::ButtonText)));
    eye->setToolTip(QStringLiteral("PIN zeigen"));
    eye->setCheckable(true);
    connect(eye, &QPushButton::toggled, this, [this](bool shown) {
        pin_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    row->addWidget(eye);
    auto* set = new QPushButton(QStringLiteral("Setzen"));
    set->setEnabled(false);
    connect(pin_, &QLineEdit::textChanged, this, [this, set](const QString& text) {
        set->setEnabled(!text.isEmpty());
        // Counted as the user sees the characters.
        shortPin_->setVisible(!text.isEmpty() && text.toUcs4().size() < 6);
    });
    connect(set, &QPushButton::clicked, this, [this] {
        const std::string typed = pin_->text().toStdString();
        pin_->clear();
        webChangeConfig([&](WebConfig& c) { c.pin = typed; });
    });
    row->addWidget(set);
    pinRemove_ = new QPushButton(QStringLiteral("Entfernen"));
    connect(pinRemove_, &QPushButton::clicked, this, [] {
        if (ClientMode::active()) {
            webSendAction("web.pin.clear");
        } else {
            webChangeConfig([](WebConfig& c) { c.pin.clear(); });
        }
    });
    row->addWidget(pinRemove_);
    layout->addLayout(row);
    pinHint_ = webHint(QString());
    layout->addWidget(pinHint_);
    shortPin_ = webWarning(QStringLiteral("Kurze PIN – mindestens 6 Zeichen empfohlen. Quorvantis bremst Rateversuche, "
                                          "eine kurze PIN ist im Show-Netz trotzdem schnell erraten."));
    shortPin_->setVisible(false);
    layout->addWidget(shortPin_);
    viewRequiresLogin_ = new QCheckBox(QStringLiteral("Auch zum Ansehen PIN verlangen"));
    connect(viewRequiresLogin_, &QCheckBox::toggled, this,
            [](bool on) { webChangeConfig([on](WebConfig& c) { c.viewRequiresLogin = on; }); });
    layout->addWidget(viewRequiresLogin_);
    layout->addWidget(webHint(QStringLiteral("Sonst sieht jeder im Netz Geräte, IP-Adressen, Patch und Ereignisse (nur lesend).")));
    operatorsPublic_ = new QCheckBox(QStringLiteral("Bedienerdaten ohne Anmeldung zeigen"));
    connect(operatorsPublic_, &QCheckBox::toggled, this,
            [](bool on) { webChangeConfig([on](WebConfig& c) { c.operatorsPublic = on; }); });
    layout->addWidget(operatorsPublic_);
    layout->addWidget(webHint(QStringLiteral(
        "Leaderboard, MA-Protokoll und Befehls-Statistik zeigen MA-Benutzer mit ihren Befehlen und Zeiten. Aus "
        "(Standard): nur nach PIN-Anmeldung bzw. am gekoppelten Rechner.")));
    auto* logoutAll = new QPushButton(QStringLiteral("Alle Geräte abmelden"));
    connect(logoutAll, &QPushButton::clicked, this, [] {
        if (ClientMode::active()) {
            webSendAction("web.logoutAll");
        } else {
            WebServer::shared().endAllSessions();
        }
    });
    layout->addWidget(logoutAll, 0, Qt::AlignLeft);
    return box;
}

QWidget* WebSettingsView::pushSection() {
    auto* box = new QGroupBox(QStringLiteral("Push aufs Handy (Web-App)"));
    auto* layout = new QVBoxLayout(box);
    webPushOn_ = new QCheckBox(QStringLiteral("Alarme als Web-Push senden"));
    connect(webPushOn_, &QCheckBox::toggled, this, [](bool on) {
        auto config = PushService::shared().config();
        config.webPushOn = on;
        PushService::shared().setConfig(config);
    });
    layout->addWidget(webPushOn_);
    webPushWarnings_ = new QCheckBox(QStringLiteral("Auch Warnungen (nicht nur Alarme)"));
    connect(webPushWarnings_, &QCheckBox::toggled, this, [](bool on) {
        auto config = PushService::shared().config();
        config.webPushWarnings = on;
        PushService::shared().setConfig(config);
    });
    layout->addWidget(webPushWarnings_);
    deviceCount_ = webHint(QString());
    layout->addWidget(deviceCount_);
    deviceLines_ = new QVBoxLayout;
    layout->addLayout(deviceLines_);
    auto* buttons = new QHBoxLayout;
    testPush_ = new QPushButton(QStringLiteral("Testmeldung an alle"));
    connect(testPush_, &QPushButton::clicked, this, [] { WebPush::shared().sendTestPush(); });
    buttons->addWidget(testPush_);
    testAlarm_ = new QPushButton(QStringLiteral("Test-Alarm über alle Wege"));
    connect(testAlarm_, &QPushButton::clicked, this, [] { PushService::shared().sendTestAlarm(); });
    buttons->addWidget(testAlarm_);
    buttons->addStretch();
    layout->addLayout(buttons);
    resultLines_ = new QVBoxLayout;
    layout->addLayout(resultLines_);
    httpsWarning_ = webWarning(QStringLiteral("Web-Push braucht HTTPS: oben eine https://-Adresse eintragen (externe Adresse "
                                              "oder Tailscale), dann die Web-App über diese Adresse auf dem Handy "
                                              "zum Startbildschirm hinzufügen."));
    layout->addWidget(httpsWarning_);
    return box;
}

void WebSettingsView::refresh() {
    auto& web = WebServer::shared();
    const auto& config = web.config();
    if (enabled_) {
        const QSignalBlocker quiet(enabled_);
        enabled_->setChecked(config.enabled);
    }
    webClear(statusLines_);
    if (web.running()) {
        QString line = QStringLiteral("läuft");
        if (web.requestCount() > 0)
            line += QStringLiteral(" · %1 Anfragen · zuletzt %2")
                        .arg(web.requestCount())
                        .arg(webText(web.lastClient().value_or("")));
        statusLines_->addWidget(webStatus(true, line));
    }
    for (const auto& error : web.errors()) statusLines_->addWidget(webStatus(false, webText(error)));

    {
        const QSignalBlocker quiet(allowLAN_);
        allowLAN_->setChecked(config.allowLAN);
    }
    const bool client = ClientMode::active();
    lanHint_->setText(config.allowLAN
                          ? QStringLiteral("Erreichbar über jede IP %1 – LAN, WLAN, VPN oder Reverse-Proxy. Jeder im Netz "
                                           "kann das Nur-Lese-Dashboard öffnen (abschaltbar unten: „Auch zum Ansehen PIN "
                                           "verlangen“), Steuerung bleibt PIN-geschützt.")
                                .arg(client ? QStringLiteral("des Servers") : QStringLiteral("dieses Rechners"))
                          : QStringLiteral("Nur über Tailscale und %1 (localhost) erreichbar.")
                                .arg(client ? QStringLiteral("den Server selbst") : QStringLiteral("diesen Rechner")));
    lanHint_->setStyleSheet(config.allowLAN ? QStringLiteral("color: #d9822b; font-size: small;")
                                            : QStringLiteral("color: gray; font-size: small;"));
    if (!publicURL_->hasFocus()) publicURL_->setText(webText(config.publicURL));
    if (port_) {
        const QSignalBlocker quiet(port_);
        port_->setValue(static_cast<int>(config.port));
    }

    const bool pinSet = webPinSet();
    pin_->setPlaceholderText(pinSet ? QStringLiteral("gesetzt – neue PIN eingeben") : QStringLiteral("keine PIN"));
    pinRemove_->setVisible(pinSet);
    const auto sessions = client ? (web.remoteInfo() ? web.remoteInfo()->sessions : 0)
                                 : static_cast<std::int64_t>(web.registers().sessionCount());
    pinHint_->setText(pinSet ? QStringLiteral("Angemeldete Geräte bleiben 30 Tage angemeldet (%1 aktiv). Eine neue PIN "
                                              "meldet alle ab.")
                                   .arg(sessions)
                             : QStringLiteral("Ohne PIN darf jeder im Netz ansehen. Mit PIN lässt sich das Ansehen auf "
                                              "angemeldete Geräte beschränken (unten)."));
    {
        const QSignalBlocker quiet(viewRequiresLogin_);
        viewRequiresLogin_->setChecked(config.viewRequiresLogin);
        viewRequiresLogin_->setEnabled(pinSet);
    }
    {
        const QSignalBlocker quiet(operatorsPublic_);
        operatorsPublic_->setChecked(config.operatorsPublic);
    }
    fillTailscale();
    fillAddresses();
    fillPush();
}

void WebSettingsView::fillTailscale() {
    webClear(tailscaleLines_);
    const auto& web = WebServer::shared();
    const auto& tailscale = web.tailscale();
    const bool client = ClientMode::active();
    if (!tailscale.cliPath) {
        tailscaleLines_->addWidget(webHint(QStringLiteral("Tailscale ist auf %1 nicht installiert. Ohne Tailscale ist die "
                                                          "Web-App nur lokal bzw. im LAN erreichbar.")
                                               .arg(client ? QStringLiteral("dem Server") : QStringLiteral("diesem Rechner"))));
        return;
    }
    if (!tailscale.ip) {
        tailscaleLines_->addWidget(webWarning(QStringLiteral("Tailscale ist installiert, aber nicht verbunden.")));
        return;
    }
    if (tailscale.online == false) {
        tailscaleLines_->addWidget(webStatus(
            false, client ? QStringLiteral("Tailscale des Servers ist offline – die Web-App ist dann nur im lokalen Netz "
                                           "erreichbar.")
                          : QStringLiteral("Tailscale ist offline – das aktuelle Netz blockiert Tailscale (häufig in "
                                           "Hallen-/Hotel-WLANs). Abhilfe: Rechner-WLAN mit dem Handy-Hotspot bzw. einem "
                                           "LTE-Router verbinden und das Show-Netz nur per Kabel nutzen – oder Handy ins "
                                           "selbe WLAN wie der Rechner und die LAN-Adresse unten verwenden.")));
    } else if (tailscale.online == true) {
        QString line = QStringLiteral("Tailscale online");
        if (!tailscale.peersOnline.empty()) {
            QStringList names;
            for (const auto& peer : tailscale.peersOnline) names << webText(peer);
            line += QStringLiteral(" · erreichbar für: ") + names.join(QStringLiteral(", "));
        }
        tailscaleLines_->addWidget(webStatus(true, line));
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tailscale-Adresse"), new QLabel(webText(*tailscale.ip)));
    if (tailscale.dnsName) form->addRow(QStringLiteral("Name"), new QLabel(webText(*tailscale.dnsName)));
    tailscaleLines_->addLayout(form);
    auto* serve = new QCheckBox(QStringLiteral("HTTPS über „tailscale serve“"));
    serve->setChecked(tailscale.serveHTTPS);
    serve->setEnabled(!web.busy() && web.running());
    connect(serve, &QCheckBox::clicked, this, [serve](bool on) {
        serve->setChecked(!on);  // flips only when the Tailscale state reports the change
        if (ClientMode::active()) {
            if (auto* sender = alarms::RemoteActionSender::installed()) sender->send("tailscale.serve", {{"on", on}});
        } else {
            WebServer::shared().runTailscaleServe(on);
        }
    });
    tailscaleLines_->addWidget(serve);
    tailscaleLines_->addWidget(webHint(
        QStringLiteral("Stellt die Web-App mit gültigem Zertifikat unter https://%1 bereit – nur für Geräte in deinem "
                       "Tailnet. Ein möglicher Weg für Push aufs Handy (alternativ: eigene externe HTTPS-Adresse). Ändert "
                       "die Tailscale-Konfiguration %2 (Port 443).")
            .arg(tailscale.dnsName ? webText(*tailscale.dnsName) : QStringLiteral("…"))
            .arg(client ? QStringLiteral("des Servers") : QStringLiteral("dieses Rechners"))));
    if (tailscale.online == true && tailscale.certDomains.empty())
        tailscaleLines_->addWidget(webWarning(QStringLiteral(
            "HTTPS-Zertifikate sind im Tailnet nicht aktiviert – einmalig in der Tailscale-Verwaltung einschalten.")));
}

void WebSettingsView::fillAddresses() {
    webClear(addressLines_);
    const auto& web = WebServer::shared();
    const auto urls = web.urls();
    for (const auto& url : urls) {
        auto* line = new QHBoxLayout;
        auto* address = new QLabel(webText(url));
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        address->setStyleSheet(QStringLiteral("font-family: monospace;"));
        line->addWidget(address);
        const bool https = url.rfind("https://", 0) == 0;
        auto* badge = new QLabel(https ? QStringLiteral("mit Push") : QStringLiteral("ohne Push"));
        badge->setStyleSheet(https ? QStringLiteral("background: #d8f3dc; border-radius: 6px; padding: 0 6px;")
                                   : QStringLiteral("background: #e9ecef; border-radius: 6px; padding: 0 6px;"));
        line->addWidget(badge);
        auto* copy = new QPushButton(QStringLiteral("Kopieren"));
        connect(copy, &QPushButton::clicked, this, [url] { QApplication::clipboard()->setText(webText(url)); });
        line->addWidget(copy);
        auto* open = new QPushButton(QStringLiteral("Öffnen"));
        connect(open, &QPushButton::clicked, this, [url] {
            const QUrl target(webText(url));
            if (target.isValid() && !target.scheme().isEmpty()) QDesktopServices::openUrl(target);
        });
        line->addWidget(open);
        line->addStretch();
        addressLines_->addLayout(line);
    }
    std::optional<std::string> target = web.httpsURL();
    if (!target)
        for (const auto& url : urls)
            if (url.rfind("https://", 0) == 0) {
                target = url;
                break;
            }
    const QImage code = target ? webQRCode(*target) : QImage();
    if (!code.isNull()) {
        qrImage_->setPixmap(QPixmap::fromImage(code.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        qrHint_->setText(QStringLiteral("Mit der Handy-Kamera scannen (HTTPS)"));
    } else {
        qrImage_->setPixmap({});
        qrImage_->setText(QStringLiteral("▦"));
        qrImage_->setStyleSheet(QStringLiteral("font-size: 60pt; color: #cccccc;"));
        qrHint_->setText(QStringLiteral(
            "QR-Code erscheint, sobald eine HTTPS-Adresse da ist (externe Adresse oder Tailscale)."));
    }
}

void WebSettingsView::fillPush() {
    const auto& push = PushService::shared().config();
    {
        const QSignalBlocker quietOn(webPushOn_);
        const QSignalBlocker quietWarnings(webPushWarnings_);
        webPushOn_->setChecked(push.webPushOn);
        // Off keeps the stored choice for warnings; it only cannot be changed then.
        webPushWarnings_->setChecked(push.webPushWarnings);
        webPushWarnings_->setEnabled(push.webPushOn);
    }
    const auto& list = WebPush::shared().pushSubscriptions();
    deviceCount_->setText(QString::fromStdString(countText(static_cast<long long>(list.size()), "Gerät", "Geräte")) +
                          QStringLiteral(
        " angemeldet. Web-Push erreicht Handys nur über HTTPS, iPhones erst, wenn die Web-App auf dem "
        "Home-Bildschirm liegt (iOS 16.4+). Zeigt ein "
        "Rechner-Client die Meldungen schon als Mitteilung, bekommt die Web-App auf demselben Rechner keinen Web-Push dazu."));
    webClear(deviceLines_);
    for (const auto& subscription : list) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(subscription.device.empty() ? QStringLiteral("Gerät") : webText(subscription.device)));
        line->addStretch();
        const std::time_t created = std::chrono::system_clock::to_time_t(subscription.created);
        std::tm local{};
        localtime_r(&created, &local);
        char day[16];
        std::strftime(day, sizeof day, "%d.%m.%y", &local);
        line->addWidget(webHint(QString::fromLatin1(day)));
        // A word, not a bin symbol: that needs an emoji font a plain Linux installation lacks.
        auto* remove = new QPushButton(QStringLiteral("Abo entfernen"));
        const std::string endpoint = subscription.endpoint;
        connect(remove, &QPushButton::clicked, this, [endpoint] { WebPush::shared().removeSubscription(endpoint); });
        line->addWidget(remove);
        deviceLines_->addLayout(line);
    }
    testPush_->setEnabled(!list.empty());
    webClear(resultLines_);
    // std::map keeps the channel names in ascending order.
    for (const auto& [channel, result] : PushService::shared().channelResults())
        resultLines_->addWidget(new QLabel((result.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + webText(result.text)));
    httpsWarning_->setVisible(!WebServer::shared().tailscale().serveHTTPS);
}

}  // namespace qv
