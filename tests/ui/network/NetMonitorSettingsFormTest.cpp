// The monitor settings form and its gear button: what the controls show of the configuration,
// that each change is stored through the monitor at once, that two copies agree, and what Return
// in the sACN field restarts.
#include "Quorvantis/ui/network/NetMonitorSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/NetSettingsButton.h"
#include "Quorvantis/ui/shell/SettingsWindow.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using Field = NetSettingsField;

// A key typed into the widget as the keyboard would deliver it.
void type(QWidget* widget, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

struct SentActions : RemoteActionSender {
    std::vector<std::string> names;
    void send(const std::string& name, const nlohmann::json&) override { names.push_back(name); }
};

class NetSettingsFormTest : public ::testing::Test {
protected:
    const std::string key = "settingsform.test.net";
    std::optional<qvtest::ClientModeGuard> clientMode{std::in_place, false};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    SentActions sent;

    void SetUp() override {
        UserDefaults::standard().remove(key);
        RemoteActionSender::install(&sent);
    }
    void TearDown() override {
        RemoteActionSender::install(nullptr);
        UserDefaults::standard().remove(key);
    }
    NetworkMonitor::Ports ports() { return {}; }
    static std::vector<std::string> stoppedAndStarted(const NetworkMonitor& net) {
        std::vector<std::string> out;
        for (auto it = net.events().rbegin(); it != net.events().rend(); ++it)
            if (it->text == "Überwachung gestoppt") out.push_back("gestoppt");
            else if (it->text.rfind("Überwachung gestartet", 0) == 0) out.push_back("gestartet");
        return out;
    }
};

TEST_F(NetSettingsFormTest, ShowsTheConfigurationAndLeavesUnknownValuesUnselectedAndUnchanged) {
    NetworkMonitor net(key, ports(), false);
    NetConfig config = net.config();
    config.pingInterval = 0.5;
    config.snmpInterval = 20;  // from an older configuration: none of the choices
    config.snmpAll = true;
    net.setConfig(config);
    NetMonitorSettingsForm form(net);
    EXPECT_EQ(form.picker(Field::pingInterval)->currentText().toStdString(), "0,5 s");
    EXPECT_EQ(form.picker(Field::snmpInterval)->currentIndex(), -1);
    EXPECT_EQ(net.config().snmpInterval, 20) << "showing the form writes nothing";
    EXPECT_EQ(form.picker(Field::offlineAfter)->itemText(0).toStdString(), "1 verpassten Antwort");
    EXPECT_EQ(form.picker(Field::offlineAfter)->itemText(2).toStdString(), "3 verpassten Antworten");
    EXPECT_TRUE(form.toggle(Field::snmpAll)->isChecked());
    EXPECT_TRUE(form.toggle(Field::notify)->isChecked());
    EXPECT_FALSE(form.toggle(Field::autoStart)->isChecked());
    EXPECT_EQ(form.universesField()->text().toStdString(), "1-16");
    bool standaloneNote = false;
    for (auto* label : form.findChildren<QLabel*>())
        standaloneNote |= label->text().contains(QStringLiteral("dieser Rechner")) && label->text().contains(QStringLiteral("hierher"));
    EXPECT_TRUE(standaloneNote);
}

TEST_F(NetSettingsFormTest, EveryChangeIsStoredAtOnceAndTheOtherCopyFollows) {
    NetworkMonitor net(key, ports(), false);
    NetMonitorSettingsForm popover(net);
    NetMonitorSettingsForm window(net);

    auto* ping = popover.picker(Field::pingInterval);
    ping->setCurrentIndex(4);
    emit ping->activated(4);
    EXPECT_EQ(net.config().pingInterval, 10);
    EXPECT_EQ(window.picker(Field::pingInterval)->currentText().toStdString(), "10 s");

    window.toggle(Field::alarmNewDevices)->setChecked(true);
    EXPECT_TRUE(net.config().alarmNewDevices);
    EXPECT_TRUE(popover.toggle(Field::alarmNewDevices)->isChecked());

    popover.universesField()->end(false);
    type(popover.universesField(), Qt::Key_0, QStringLiteral("0"));
    EXPECT_EQ(net.config().sacnUniverses, "1-160");
    EXPECT_EQ(window.universesField()->text().toStdString(), "1-160");
    EXPECT_EQ(NetConfig::fromJSON(StoredJSON::read(key).value())->sacnUniverses, "1-160")
        << "stored through the monitor";
    EXPECT_TRUE(sent.names.empty()) << "changes alone restart nothing";
    EXPECT_TRUE(stoppedAndStarted(net).empty());
}

TEST_F(NetSettingsFormTest, ReturnInTheUniverseFieldRestartsOnlyARunningMonitor) {
    NetworkMonitor::setInterfaceListerForTests([] { return std::vector<NetInterface>{}; });
    NetworkMonitor net(key, {0, 0, 0, 0, 0}, false);
    NetMonitorSettingsForm form(net);
    type(form.universesField(), Qt::Key_Return);
    EXPECT_TRUE(stoppedAndStarted(net).empty()) << "stopped: the list waits for the next start";
    EXPECT_FALSE(net.isRunning());

    net.start();
    type(form.universesField(), Qt::Key_Return);
    EXPECT_EQ(stoppedAndStarted(net),
              (std::vector<std::string>{"gestartet", "gestoppt", "gestartet"}));
    EXPECT_TRUE(net.isRunning());
    net.stop();
    NetworkMonitor::setInterfaceListerForTests(nullptr);
    EXPECT_TRUE(sent.names.empty());
}

TEST_F(NetSettingsFormTest, ClientAsksTheServerToRestartAndNamesIt) {
    clientMode->set(true);
    NetworkMonitor net(key, ports(), true);
    NetMonitorSettingsForm form(net);
    type(form.universesField(), Qt::Key_Return);
    EXPECT_EQ(sent.names, std::vector<std::string>{"net.restart"});
    EXPECT_TRUE(net.events().empty()) << "nothing happens locally";
    bool serverNote = false;
    for (auto* label : form.findChildren<QLabel*>())
        serverNote |= label->text().contains(QStringLiteral("der Server")) && label->text().contains(QStringLiteral("zum Server"));
    EXPECT_TRUE(serverNote);
}

TEST_F(NetSettingsFormTest, GearOpensTheFormInAPopover) {
    NetworkMonitor net(key, ports(), false);
    NetSettingsButton gear(net);
    EXPECT_EQ(gear.button()->toolTip().toStdString(), "Einstellungen der Netzwerküberwachung");
    EXPECT_EQ(gear.button()->property("symbol").toString().toStdString(), "gearshape");
    EXPECT_EQ(gear.popover(), nullptr);
    gear.button()->click();
    ASSERT_NE(gear.popover(), nullptr);
    EXPECT_TRUE(gear.popover()->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(gear.popover()->width(), 380);
    ASSERT_NE(gear.form(), nullptr);
    gear.form()->toggle(Field::autoStart)->setChecked(true);
    EXPECT_TRUE(net.config().autoStart);
    gear.popover()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gear.popover(), nullptr) << "closing drops the popover";
}

TEST_F(NetSettingsFormTest, SettingsWindowShowsTheFormScrollingOnItsNetworkTab) {
    NetworkMonitor net(key, ports(), false);
    SettingsWindow window(&net);
    ASSERT_EQ(window.tabs()->tabText(1).toStdString(), "Netzwerk");
    auto* scroll = qobject_cast<QScrollArea*>(window.tabs()->widget(1));
    ASSERT_NE(scroll, nullptr);
    auto* form = qobject_cast<NetMonitorSettingsForm*>(scroll->widget());
    ASSERT_NE(form, nullptr);
    form->toggle(Field::notify)->setChecked(false);
    EXPECT_FALSE(net.config().notify);

    SettingsWindow without;
    auto* empty = qobject_cast<QLabel*>(without.tabs()->widget(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text().toStdString(), "Keine Netzwerküberwachung in diesem Programm.");
}

}  // namespace
}  // namespace qv
