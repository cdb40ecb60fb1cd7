// The network device editor sheet, built offscreen: its buttons for a new and an existing device,
// Return and Escape, the template, type and name rules as the form runs them, which rows show, the
// parent and VLAN rows, the footer from the monitor's adapters, the reported name from a live SNMP
// reading, bad numbers that keep the save button off, and the connection test's result section.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/net/Ping.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "Quorvantis/devicetools/ServerTools.h"
#include "Quorvantis/health/HealthRemoteState.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/NetDeviceEditor.h"
#include "app/network/NetworkTestSupport.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"
#include "app/devicetools/OwnProcess.h"
#include "support/IsolatedNetwork.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

class NetDeviceEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& defaults = UserDefaults::standard();
        for (const auto& k : defaults.keys()) defaults.remove(k);
        NetworkMonitor::setInterfaceListerForTests([] { return std::vector<NetInterface>{test::adapter("eth0", 9002, "10.0.0.5")}; });
        net = std::make_unique<NetworkMonitor>("test.editor.network.v1", NetworkMonitor::Ports{}, false);
        net->checkInterfaceChanges();  // the host's adapters, without starting the monitor
        ServerTools::resetHooks();
        ServerTools::hooks().client = [] { return false; };
    }
    void TearDown() override {
        net.reset();
        NetworkMonitor::setInterfaceListerForTests(nullptr);
        ServerTools::resetHooks();
    }

    static NetDevice fresh() { return NetDevice(); }
    static NetDevice configured(std::string name, std::string ip) {
        NetDevice d;
        d.name = std::move(name);
        d.ip = std::move(ip);
        return d;
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->textEdited(text);
    }
    static void choose(QComboBox* box, const QVariant& value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        box->setCurrentIndex(index);
    }
    static std::vector<std::string> entries(QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
        return out;
    }
    static void press(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    qvtest::ClientModeGuard clientMode{false};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::unique_ptr<NetworkMonitor> net;
};

TEST_F(NetDeviceEditorTest, ANewDeviceNeedsANameAndADottedAddress) {
    std::vector<NetDevice> saved;
    NetDeviceEditor editor(*net, fresh(), true, [&](const NetDevice& d) { saved.push_back(d); });
    EXPECT_EQ(editor.size(), QSize(500, 680));
    EXPECT_EQ(editor.saveButton()->text(), QStringLiteral("Hinzufügen"));
    EXPECT_TRUE(editor.saveButton()->isDefault());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_FALSE(editor.testButton()->isEnabled());
    EXPECT_TRUE(editor.resultSection()->isHidden());
    EXPECT_EQ(editor.networkFooter()->text(), QStringLiteral("Netz: –"));

    const struct {
        const char* name;
        const char* ip;
        bool save;
        bool test;
        const char* footer;
    } steps[] = {
        {"", "10.0.0", false, true, "Netz: geroutet"},
        {"Bühne", "10.0.0", false, true, "Netz: geroutet"},
        {"Bühne", "10.0.0.20", true, true, "Netz: Ethernet eth0 (10.0.0.0/24)"},
        {"", "10.0.0.20", false, true, "Netz: Ethernet eth0 (10.0.0.0/24)"},
        {"Bühne", "192.168.9.1", true, true, "Netz: geroutet"},
        {"Bühne", "", false, false, "Netz: –"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " / " + step.ip);
        type(editor.nameField(), QString::fromUtf8(step.name));
        type(editor.ipField(), QString::fromUtf8(step.ip));
        EXPECT_EQ(editor.saveButton()->isEnabled(), step.save);
        EXPECT_EQ(editor.testButton()->isEnabled(), step.test);
        EXPECT_EQ(editor.networkFooter()->text(), QString::fromUtf8(step.footer));
    }
    EXPECT_TRUE(saved.empty());
}

TEST_F(NetDeviceEditorTest, ReturnSavesTheEditedCopyAndEscapeDropsIt) {
    NetDevice device = configured("Core", "10.0.0.1");
    device.hardware = "aa:bb";
    device.hardwareModel = "GigaCore 16";
    device.portSelection.mode = PortSelection::Mode::manual;
    device.portSelection.ports = {1, 2};
    device.community = "geheim";  // hidden while SNMP is off, and kept
    std::vector<NetDevice> saved;
    {
        NetDeviceEditor editor(*net, device, false, [&](const NetDevice& d) { saved.push_back(d); });
        editor.show();
        EXPECT_EQ(editor.saveButton()->text(), QStringLiteral("Sichern"));
        type(editor.nameField(), QStringLiteral("Core 2"));
        type(editor.notesField(), QStringLiteral("Rack links"));
        press(&editor, Qt::Key_Return);
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_TRUE(editor.isHidden());
    }
    ASSERT_EQ(saved.size(), 1u);
    NetDevice expected = device;
    expected.name = "Core 2";
    expected.notes = "Rack links";
    EXPECT_EQ(saved[0], expected);  // id, ports, hardware and the hidden community pass through

    NetDeviceEditor editor(*net, device, false, [&](const NetDevice& d) { saved.push_back(d); });
    editor.show();
    type(editor.nameField(), QStringLiteral("verworfen"));
    press(&editor, Qt::Key_Escape);
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(saved.size(), 1u);

    // While the save button is off, Return saves nothing.
    NetDeviceEditor empty(*net, fresh(), true, [&](const NetDevice& d) { saved.push_back(d); });
    empty.show();
    press(&empty, Qt::Key_Return);
    EXPECT_FALSE(empty.isHidden());
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(NetDeviceEditorTest, TemplatesAndTypesRunTheirRulesInTheForm) {
    NetDevice start = fresh();
    start.extraOIDs = "Temp = 1.3.6.1.4.1.9.1";
    NetDeviceEditor editor(*net, start, true, {});
    // The picker: "Ohne Vorlage", then each group's heading (not choosable) and its templates.
    EXPECT_EQ(editor.templatePicker()->itemText(0), QStringLiteral("Ohne Vorlage"));
    EXPECT_EQ(editor.templatePicker()->itemText(1), QStringLiteral("Netzwerk"));
    EXPECT_FALSE(editor.templatePicker()->itemData(1).isValid());
    EXPECT_FALSE(editor.rowShown(editor.templateSummary()));

    choose(editor.templatePicker(), QStringLiteral("switch-unmanaged"));
    EXPECT_EQ(editor.device().role, NetDeviceRole::networkSwitch);
    EXPECT_TRUE(editor.device().snmp);  // the type rule ran after the template rule
    EXPECT_TRUE(editor.snmpSwitch()->isChecked());
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Switch / Access Point (nur Ping)"));
    EXPECT_EQ(editor.rolePicker()->currentText(), QStringLiteral("Switch"));
    EXPECT_EQ(editor.extraValuesEditor()->toPlainText(), QStringLiteral("Temp = 1.3.6.1.4.1.9.1"));
    EXPECT_TRUE(editor.rowShown(editor.templateSummary()));
    EXPECT_EQ(editor.templateSummary()->text(), QStringLiteral("Ausfall: Hoch"));
    EXPECT_FALSE(editor.rowShown(editor.maRolePicker()));

    // The user switches SNMP off again; a name is kept by the next template.
    editor.snmpSwitch()->setChecked(false);
    EXPECT_FALSE(editor.device().snmp);
    choose(editor.templatePicker(), QStringLiteral("ma3-console"));
    EXPECT_EQ(editor.device().name, "Switch / Access Point (nur Ping)");
    EXPECT_EQ(editor.device().role, NetDeviceRole::console);
    EXPECT_TRUE(editor.rowShown(editor.maRolePicker()));
    EXPECT_EQ(entries(editor.maRolePicker()), (std::vector<std::string>{"keine", "Master", "Backup"}));
    choose(editor.maRolePicker(), static_cast<int>(MARole::backup));
    choose(editor.templatePicker(), QStringLiteral("ma-switch"));
    EXPECT_FALSE(editor.rowShown(editor.maRolePicker()));
    EXPECT_EQ(editor.device().maRole, MARole::backup);  // kept while hidden

    // "Ohne Vorlage" only empties the id.
    const NetDevice before = editor.device();
    choose(editor.templatePicker(), QString());
    NetDevice expected = before;
    expected.templateID.clear();
    EXPECT_EQ(editor.device(), expected);
    EXPECT_FALSE(editor.rowShown(editor.templateSummary()));

    // Every type, with its symbol; a UPS type switches SNMP on.
    EXPECT_EQ(entries(editor.rolePicker()), (std::vector<std::string>{"Node", "Pult", "Switch", "RoboSpot", "Medienserver",
                                                                      "Audio / Dante", "Video / NDI", "USV", "Sonstiges"}));
    EXPECT_EQ(editor.rolePicker()->itemData(7, Qt::UserRole + 1).toString(), QStringLiteral("minus.plus.batteryblock"));
    editor.snmpSwitch()->setChecked(false);
    choose(editor.rolePicker(), static_cast<int>(NetDeviceRole::ups));
    EXPECT_TRUE(editor.device().snmp);
}

TEST_F(NetDeviceEditorTest, RowsThatDependOnOtherFields) {
    NetDevice device = configured("USV", "10.0.0.30");
    NetDeviceEditor editor(*net, device, false, {});
    EXPECT_FALSE(editor.rowShown(editor.communityField()));
    EXPECT_FALSE(editor.rowShown(editor.portField()));
    EXPECT_FALSE(editor.rowShown(editor.extraValuesBlock()));

    editor.snmpSwitch()->setChecked(true);
    EXPECT_TRUE(editor.rowShown(editor.communityField()));
    EXPECT_TRUE(editor.rowShown(editor.portField()));
    EXPECT_TRUE(editor.rowShown(editor.extraValuesBlock()));
    choose(editor.rolePicker(), static_cast<int>(NetDeviceRole::ups));
    EXPECT_TRUE(editor.rowShown(editor.communityField()));
    EXPECT_FALSE(editor.rowShown(editor.extraValuesBlock()));

    // "Ausfall melden" is off while the device is not watched, and keeps its value.
    EXPECT_TRUE(editor.alarmSwitch()->isEnabled());
    editor.monitoredSwitch()->setChecked(false);
    EXPECT_FALSE(editor.alarmSwitch()->isEnabled());
    EXPECT_TRUE(editor.alarmSwitch()->isChecked());
    EXPECT_TRUE(editor.device().alarmOnOffline);
    EXPECT_EQ(editor.alarmSwitch()->toolTip().isEmpty(), true);
    EXPECT_FALSE(editor.monitoredSwitch()->toolTip().isEmpty());
}

TEST_F(NetDeviceEditorTest, ParentAndVLANRows) {
    const NetDevice core = configured("Core", "10.0.0.1");
    const NetDevice node = configured("Node", "10.0.0.2");
    net->upsert(core);
    net->upsert(node);
    NetDeviceEditor editor(*net, node, false, {});
    EXPECT_EQ(entries(editor.parentPicker()), (std::vector<std::string>{"automatisch (Netzwerkkarte)", "Core"}));
    EXPECT_TRUE(editor.detectedVLANLabel()->isHidden());

    // What the health engine found for the device.
    editor.facts = [&, base = editor.facts](const NetDevice& d) {
        auto facts = base(d);
        facts.autoParentID = core.id;
        facts.detectedVLAN = 20;
        return facts;
    };
    editor.refresh();
    EXPECT_EQ(entries(editor.parentPicker()), (std::vector<std::string>{"automatisch (Core)", "Core"}));
    EXPECT_FALSE(editor.detectedVLANLabel()->isHidden());
    EXPECT_EQ(editor.detectedVLANLabel()->text(), QStringLiteral("erkannt: 20"));
    EXPECT_FALSE(editor.detectedVLANLabel()->styleSheet().contains(QStringLiteral("255,59,48")));
    EXPECT_EQ(editor.vlanField()->placeholderText(), QStringLiteral("egal"));
    type(editor.vlanField(), QStringLiteral("10"));
    EXPECT_EQ(editor.device().vlan, std::optional<int>(10));
    EXPECT_TRUE(editor.detectedVLANLabel()->styleSheet().contains(QStringLiteral("255,59,48")));
    type(editor.vlanField(), QStringLiteral("20"));
    EXPECT_FALSE(editor.detectedVLANLabel()->styleSheet().contains(QStringLiteral("255,59,48")));
    type(editor.vlanField(), QString());
    EXPECT_EQ(editor.device().vlan, std::nullopt);

    choose(editor.parentPicker(), QString::fromStdString(core.id));
    EXPECT_EQ(editor.device().parentID, std::optional<std::string>(core.id));
    choose(editor.parentPicker(), QString());
    EXPECT_EQ(editor.device().parentID, std::nullopt);

    // A new device lists every configured one.
    NetDeviceEditor adding(*net, fresh(), true, {});
    EXPECT_EQ(entries(adding.parentPicker()), (std::vector<std::string>{"automatisch (Netzwerkkarte)", "Core", "Node"}));
}

// The same rows from the monitor's attached health engine (as a client takes its findings over).
TEST_F(NetDeviceEditorTest, ParentAndVLANFoundByTheHealthEngine) {
    const NetDevice core = configured("Core", "10.0.0.1");
    const NetDevice node = configured("Node", "10.0.0.2");
    net->upsert(core);
    net->upsert(node);
    const auto folder = std::filesystem::temp_directory_path() / ("qv-editor-health-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        NetHealth health(folder, /*client*/ true);
        health.attach(net.get());
        HealthRemoteState found;
        found.autoParent[node.id] = core.id;
        found.detectedVLAN[node.id] = 30;
        health.applyRemote(found);
        NetDeviceEditor editor(*net, node, false, {});
        EXPECT_EQ(editor.parentPicker()->itemText(0), QStringLiteral("automatisch (Core)"));
        EXPECT_EQ(editor.detectedVLANLabel()->text(), QStringLiteral("erkannt: 30"));
        // A device the engine knows nothing of.
        NetDeviceEditor other(*net, core, false, {});
        EXPECT_EQ(other.parentPicker()->itemText(0), QStringLiteral("automatisch (Netzwerkkarte)"));
        EXPECT_TRUE(other.detectedVLANLabel()->isHidden());
        health.attach(nullptr);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(NetDeviceEditorTest, NumbersThatWouldWrapKeepTheSaveButtonOff) {
    NetDeviceEditor editor(*net, configured("Switch", "10.0.0.8"), false, {});
    editor.snmpSwitch()->setChecked(true);
    const struct {
        int port;
        const char* vlan;
        bool save;
    } cases[] = {
        {161, "", true},   {0, "", false},     {65536, "", false}, {70000, "", false}, {65535, "", true},
        {161, "0", false}, {161, "4095", false}, {161, "4097", false}, {161, "4094", true}, {161, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + " / " + c.vlan);
        editor.portField()->setValue(c.port);
        type(editor.vlanField(), QString::fromUtf8(c.vlan));
        EXPECT_EQ(editor.device().snmpPort, c.port);
        EXPECT_EQ(editor.saveButton()->isEnabled(), c.save);
    }
    // A stored port that would wrap keeps its row in sight while SNMP is off.
    editor.portField()->setValue(0);
    editor.snmpSwitch()->setChecked(false);
    EXPECT_TRUE(editor.rowShown(editor.portField()));
    EXPECT_FALSE(editor.rowShown(editor.communityField()));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    editor.portField()->setValue(161);
    EXPECT_FALSE(editor.rowShown(editor.portField()));
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    // The VLAN field takes digits only.
    QString letters = QStringLiteral("1a");
    int at = 0;
    EXPECT_EQ(editor.vlanField()->validator()->validate(letters, at), QValidator::Invalid);
}

TEST_F(NetDeviceEditorTest, ReportedNameAndTypingAnotherName) {
    NetDevice device = configured("Switch 1", "10.0.0.9");
    net->upsert(device);
    DeviceState state;
    state.snmp = SwitchStatus();
    state.snmp->name = "FOH-Core";
    net->setStateForTests(device.id, state);
    NetDeviceEditor editor(*net, device, false, {});
    EXPECT_TRUE(editor.rowShown(editor.reportedNameLine()));
    EXPECT_EQ(editor.reportedNameLine()->text(), QStringLiteral("Meldet sich als „FOH-Core“ (SNMP) – wird übernommen"));

    // Typing the reported name keeps following; the first keystroke that differs ends it.
    type(editor.nameField(), QStringLiteral("FOH-Core"));
    EXPECT_TRUE(editor.nameFromDeviceSwitch()->isChecked());
    EXPECT_EQ(editor.reportedNameLine()->text(), QStringLiteral("Meldet sich als „FOH-Core“ (SNMP)"));
    type(editor.nameField(), QStringLiteral("FOH-Core2"));
    EXPECT_FALSE(editor.nameFromDeviceSwitch()->isChecked());
    EXPECT_FALSE(editor.device().nameFromDevice);
    EXPECT_EQ(editor.reportedNameLine()->text(), QStringLiteral("Meldet sich als „FOH-Core“ (SNMP) – eigener Name bleibt"));

    // A name set by a template is no typing.
    NetDevice unnamed = device;
    unnamed.name.clear();
    NetDeviceEditor other(*net, unnamed, false, {});
    choose(other.templatePicker(), QStringLiteral("luminex-gigacore"));
    EXPECT_EQ(other.device().name, "Luminex GigaCore");
    EXPECT_TRUE(other.device().nameFromDevice);

    // Without a reading nothing is reported.
    NetDeviceEditor unknown(*net, configured("X", "10.0.0.10"), false, {});
    EXPECT_FALSE(unknown.rowShown(unknown.reportedNameLine()));
}

TEST_F(NetDeviceEditorTest, TheConnectionTestShowsTheLastResult) {
    int pings = 0;
    ServerTools::hooks().ping = [&pings](const std::string&, double) {
        ++pings;
        return pings == 1 ? std::optional<double>(0.0004) : std::nullopt;
    };
    NetDeviceEditor editor(*net, configured("Node", "10.0.0.40"), false, {});
    editor.show();
    EXPECT_TRUE(editor.resultSection()->isHidden());
    editor.testButton()->click();
    EXPECT_TRUE(editor.testing());
    EXPECT_FALSE(editor.testButton()->isEnabled());
    EXPECT_FALSE(editor.progress()->isHidden());
    ASSERT_TRUE(loop.runUntil([&] { return !editor.testing(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(editor.resultSection()->isHidden());
    EXPECT_EQ(editor.resultLabel()->text(), QStringLiteral("Ping: 0.4 ms"));
    EXPECT_TRUE(editor.testButton()->isEnabled());
    EXPECT_TRUE(editor.progress()->isHidden());

    editor.testButton()->click();
    ASSERT_TRUE(loop.runUntil([&] { return !editor.testing(); }, std::chrono::seconds(10)));
    EXPECT_EQ(editor.resultLabel()->text(), QStringLiteral("Ping: keine Antwort"));

    // A sheet closed during a test: the late answer goes nowhere.
    auto closing = std::make_unique<NetDeviceEditor>(*net, configured("Node", "10.0.0.41"), false,
                                                     std::function<void(const NetDevice&)>{});
    closing->test();
    closing.reset();
    loop.runUntil([&] { return pings == 3; }, std::chrono::seconds(5));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
}

// Real peers, in a network namespace of its own: loopback answers the ping and the switch simulator
// the SNMP reading; 192.0.2.1 is routed into the loopback adapter, which does not hold it, so
// nobody answers and the test ends after the ping's time-out.
TEST_F(NetDeviceEditorTest, TheConnectionTestAgainstRealPeers) {
    if (!qvtest::inOwnProcess()) return qvtest::expectPassedInOwnProcess(std::chrono::seconds(60));
    if (const auto reason = qvtest::isolateNetwork({}); !reason.empty()) GTEST_SKIP() << reason;
    if (std::system("ip route add 192.0.2.0/24 dev lo") != 0)
        GTEST_SKIP() << "keine Route für 192.0.2.0/24 im eigenen Netz-Namensraum";
    if (const auto reason = Ping::unavailableReason()) GTEST_SKIP() << *reason;
    auto model = SwitchSimulator::gigaCore();
    model.port = 0;  // a port the system chooses
    SwitchSimulator simulator(model);
    simulator.run();

    NetDevice reachable = configured("FOH", "127.0.0.1");
    NetDeviceEditor editor(*net, reachable, false, {});
    editor.snmpSwitch()->setChecked(true);
    editor.portField()->setValue(simulator.boundPort());
    editor.testButton()->click();
    ASSERT_TRUE(loop.runUntil([&] { return !editor.testing(); }, std::chrono::seconds(20)));
    const QString text = editor.resultLabel()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ping: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" ms\nSNMP: SIM GigaCore FOH"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Lüfter"))) << text.toStdString();

    NetDeviceEditor silent(*net, configured("Weg", "192.0.2.1"), false, {});
    silent.testButton()->click();
    ASSERT_TRUE(loop.runUntil([&] { return !silent.testing(); }, std::chrono::seconds(10)));
    EXPECT_EQ(silent.resultLabel()->text(), QStringLiteral("Ping: keine Antwort"));
    simulator.stop();
}

TEST_F(NetDeviceEditorTest, OnAClientWithAnOlderServerTheTestSaysSo) {
    ServerTools::hooks().client = [] { return true; };
    ServerTools::hooks().serverHas = [](const std::string&) { return false; };
    NetDeviceEditor editor(*net, configured("Node", "10.0.0.40"), false, {});
    editor.test();
    ASSERT_TRUE(loop.runUntil([&] { return !editor.testing(); }, std::chrono::seconds(5)));
    EXPECT_EQ(editor.resultLabel()->text(), QStringLiteral("Server kann das noch nicht (Update nötig)"));
}

}  // namespace
}  // namespace qv
