// The web settings page, offscreen: the QR code of the HTTPS address (and the placeholder without
// one), the registered push devices with their delete button, and the PIN hints.
#include "Quorvantis/ui/web/WebSettingsView.h"
#include "Quorvantis/ui/web/WebQRCode.h"

#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NetCore/webpush/WebPushCrypto.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/web/WebServer.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"
#include "support/TakenLoopbackPort.h"

namespace qv {
namespace {

QLabel* labelWith(QWidget& root, const QString& text) {
    for (auto* label : root.findChildren<QLabel*>())
        if (label->text().contains(text)) return label;
    return nullptr;
}

QCheckBox* toggleWith(QWidget& root, const QString& text) {
    for (auto* toggle : root.findChildren<QCheckBox*>())
        if (toggle->text() == text) return toggle;
    return nullptr;
}

QPushButton* buttonWith(QWidget& root, const QString& text) {
    for (auto* button : root.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

TEST(WebQRCode, EightPixelsPerModuleWithFinderPatterns) {
    const QImage code = webQRCode("https://buehne.example");  // 22 bytes: version 2 at level M
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), 25 * 8);
    EXPECT_EQ(code.height(), code.width());
    auto dark = [&](int moduleX, int moduleY) { return qGray(code.pixel(moduleX * 8 + 4, moduleY * 8 + 4)) < 128; };
    EXPECT_TRUE(dark(0, 0));
    EXPECT_FALSE(dark(1, 1));  // the white ring of the finder pattern
    EXPECT_TRUE(dark(3, 3));
    EXPECT_TRUE(dark(24, 0));
    EXPECT_TRUE(dark(0, 24));
    EXPECT_TRUE(webQRCode(std::string(3000, 'x')).isNull());  // fits no version
}

class WebSettingsPage : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};

    qvtest::ClientModeGuard clientMode{false};

    WebSettingsPage() {
        WebPush::shared().resetForTests();
        Keychain::removeAll(WebPush::keychainService);
        WebPush::shared().start(nullptr);
    }
    ~WebSettingsPage() override { WebPush::shared().resetForTests(); }
};

TEST_F(WebSettingsPage, ShowsTheQRCodeDevicesAndPinHints) {
    WebConfig config = WebServer::shared().config();
    config.publicURL = "";
    config.pin = "";
    WebServer::shared().setConfig(config);
    WebSettingsView view;
    view.show();
    EXPECT_TRUE(labelWith(view, QStringLiteral("QR-Code erscheint, sobald eine HTTPS-Adresse da ist")));
    EXPECT_TRUE(labelWith(view, QStringLiteral("Ohne PIN darf jeder im Netz ansehen.")));
    EXPECT_FALSE(buttonWith(view, QStringLiteral("Testmeldung an alle"))->isEnabled());

    config.publicURL = "https://buehne.example";
    WebServer::shared().setConfig(config);
    const auto browser = P256Key::generate();
    WebPush::shared().addSubscription({"https://push.example/1", WebPushCrypto::base64url(browser.publicUncompressed()),
                                       WebPushCrypto::base64url(std::string(16, 'a')), "iPad Bühne", qv::clock().now(),
                                       std::nullopt});
    loop.drain();
    view.refresh();
    EXPECT_TRUE(labelWith(view, QStringLiteral("Mit der Handy-Kamera scannen (HTTPS)")));
    EXPECT_TRUE(labelWith(view, QStringLiteral("https://buehne.example")));
    EXPECT_TRUE(labelWith(view, QStringLiteral("1 Gerät angemeldet.")));
    EXPECT_TRUE(labelWith(view, QStringLiteral("iPad Bühne")));
    EXPECT_TRUE(buttonWith(view, QStringLiteral("Testmeldung an alle"))->isEnabled());

    buttonWith(view, QStringLiteral("Abo entfernen"))->click();
    loop.drain();
    EXPECT_TRUE(WebPush::shared().pushSubscriptions().empty());
    view.refresh();
    EXPECT_TRUE(labelWith(view, QStringLiteral("0 Geräte angemeldet.")));

    config.publicURL = "";
    WebServer::shared().setConfig(config);
}

// A port that another program holds: nothing listens, so the tab shows the refusal alone and no
// "läuft"; on a free port it shows "läuft" again.
TEST_F(WebSettingsPage, ATakenPortShowsTheErrorAndNotRunning) {
    qvtest::TakenLoopbackPort holder;
    const int port = holder.port();
    ASSERT_NE(port, 0);

    WebServer::setLoopbackOnly(true);
    WebConfig config = WebServer::shared().config();
    config.enabled = true;
    config.port = port;
    WebServer::shared().setConfig(config);
    {
        WebSettingsView view;
        EXPECT_TRUE(labelWith(view, QStringLiteral("⚠ 127.0.0.1:%1 – Port bereits belegt").arg(port)));
        EXPECT_FALSE(labelWith(view, QStringLiteral("✓ läuft")));
    }
    holder.release();

    config.port = 0;
    WebServer::shared().setConfig(config);
    {
        WebSettingsView view;
        EXPECT_TRUE(labelWith(view, QStringLiteral("✓ läuft")));
        EXPECT_FALSE(labelWith(view, QStringLiteral("Port bereits belegt")));
    }
    config.enabled = false;
    WebServer::shared().setConfig(config);
    loop.drain();
}

// The PIN's eye button draws an eye (no character that needs an emoji font): its icon is there in
// both states, each picture holds more than one colour, the two differ, and a click shows the PIN.
TEST_F(WebSettingsPage, ThePinEyeButtonDrawsAnEye) {
    WebSettingsView view;
    view.show();
    auto* eye = view.findChild<QPushButton*>(QStringLiteral("pinEye"));
    ASSERT_NE(eye, nullptr);
    ASSERT_FALSE(eye->icon().isNull());
    auto distinctColours = [](const QImage& image) {
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        return colours.size();
    };
    const QImage hidden = eye->icon().pixmap(16, QIcon::Normal, QIcon::Off).toImage();
    const QImage shown = eye->icon().pixmap(16, QIcon::Normal, QIcon::On).toImage();
    EXPECT_GT(distinctColours(hidden), 1u);
    EXPECT_GT(distinctColours(shown), 1u);
    EXPECT_NE(hidden, shown);
    // The button as drawn differs from the same button without its icon.
    const QImage drawn = eye->grab().toImage();
    const QIcon icon = eye->icon();
    eye->setIcon(QIcon());
    EXPECT_NE(drawn, eye->grab().toImage());
    eye->setIcon(icon);

    QLineEdit* pin = nullptr;
    for (auto* field : view.findChildren<QLineEdit*>())
        if (field->echoMode() == QLineEdit::Password) pin = field;
    ASSERT_NE(pin, nullptr);
    eye->click();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Normal);
    eye->click();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
}

// The Web Push switches edit the push settings; the warnings switch keeps its value while Web Push is
// off. The test alarm stays available without devices and reports each way that cannot deliver.
TEST_F(WebSettingsPage, PushSwitchesAndTheTestAlarm) {
    PushService::shared().setConfig(PushConfig{});
    WebSettingsView view;
    view.show();
    auto* on = toggleWith(view, QStringLiteral("Alarme als Web-Push senden"));
    auto* warnings = toggleWith(view, QStringLiteral("Auch Warnungen (nicht nur Alarme)"));
    ASSERT_TRUE(on && warnings);
    EXPECT_TRUE(on->isChecked());
    EXPECT_TRUE(warnings->isEnabled());

    warnings->click();
    on->click();
    loop.drain();
    view.refresh();
    EXPECT_FALSE(PushService::shared().config().webPushWarnings);
    EXPECT_FALSE(PushService::shared().config().webPushOn);
    EXPECT_FALSE(warnings->isEnabled());
    EXPECT_FALSE(warnings->isChecked());

    auto* testAlarm = buttonWith(view, QStringLiteral("Test-Alarm über alle Wege"));
    ASSERT_TRUE(testAlarm);
    EXPECT_TRUE(testAlarm->isEnabled());
    EXPECT_FALSE(buttonWith(view, QStringLiteral("Testmeldung an alle"))->isEnabled());
    testAlarm->click();
    loop.drain();
    view.refresh();
    EXPECT_TRUE(labelWith(view, QStringLiteral("Web-Push an die Web-App: ausgeschaltet")));
    EXPECT_TRUE(labelWith(view, QStringLiteral("Push-Dienste (ntfy, Pushover, Telegram, Webhook): nicht eingeschaltet")));
    PushService::shared().setConfig(PushConfig{});
}

}  // namespace
}  // namespace qv
