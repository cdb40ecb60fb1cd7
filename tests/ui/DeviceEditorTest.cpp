// The meter editor: the profile picker's order, the profile defaults (serial-only profiles switch to
// Modbus RTU and pick a USB adapter), the footer sentences, the port and adapter entries with the
// adapter hint, the bridge outcome, the save condition, and the form itself with its connection
// test against the demo meter (simulated and over Modbus TCP on loopback) and against a closed port,
// whose result is scrolled into view; a meter added to connect automatically connects at once.
#include "Quorvantis/ui/meters/DeviceEditorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceEditorRules.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "core/profiles/DeviceProfiles.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

DeviceProfile profileOf(std::string id, std::string manufacturer) {
    DeviceProfile p;
    p.id = std::move(id);
    p.manufacturer = std::move(manufacturer);
    p.name = p.id;
    return p;
}

NetInterface adapter(std::string name, std::string address, std::string netmask) {
    return NetInterface(name, 0, std::move(address), std::move(netmask), "", false, name);
}

TEST(DeviceEditorRules, ProfileGroupsByCodePointsAndKeepListOrderInside) {
    const auto groups = meditor::profileGroups(
        {profileOf("a1", "acme"), profileOf("j1", "Janitza"), profileOf("b1", "ABB"), profileOf("j2", "Janitza")});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, "ABB");
    EXPECT_EQ(groups[1].first, "Janitza");
    EXPECT_EQ(groups[2].first, "acme");
    EXPECT_EQ(groups[1].second[0].id, "j1");
    EXPECT_EQ(groups[1].second[1].id, "j2");
    EXPECT_EQ(meditor::currentProfile({profileOf("x", "X"), profileOf("y", "Y")}, "nirgends").id, "x");
}

TEST(DeviceEditorRules, ProfileDefaultsAndTheUSBPort) {
    const auto janitza = DeviceProfiles::profile(DeviceProfiles::janitzaID);
    Device rtu;
    rtu.kind = ConnectionKind::rtu;
    rtu.port = 4711;
    meditor::applyProfileDefaults(rtu, janitza, {});
    EXPECT_EQ(rtu.kind, ConnectionKind::rtu);  // Janitza is not serial-only
    EXPECT_EQ(rtu.port, janitza.defaultPort);
    EXPECT_EQ(rtu.baudRate, janitza.defaultBaudRate);

    auto serialOnly = janitza;
    serialOnly.serialOnly = true;
    const std::vector<std::string> ports = {"/dev/ttyS0", "/dev/cu.usbserial-A1", "/dev/ttyUSB0"};
    struct Case {
        std::string name, path, wantName, wantPath;
    };
    const std::vector<Case> cases = {
        {" \t", "", "Korvenna-Verteiler", "/dev/cu.usbserial-A1"},
        {"Bühne links", "", "Bühne links", "/dev/cu.usbserial-A1"},
        {"x", "/dev/ttyS0", "x", "/dev/ttyS0"},             // a listed path stays
        {"x", "/dev/weg", "x", "/dev/cu.usbserial-A1"},      // an unlisted one is replaced by a USB port
    };
    for (const auto& c : cases) {
        Device d;
        d.name = c.name;
        d.serialPath = c.path;
        meditor::applyProfileDefaults(d, serialOnly, ports);
        EXPECT_EQ(d.kind, ConnectionKind::rtu);
        EXPECT_EQ(d.name, c.wantName);
        EXPECT_EQ(d.serialPath, c.wantPath);
    }
    Device none;
    none.serialPath = "/dev/weg";
    meditor::pickUSBPort(none, {"/dev/ttyS0"});
    EXPECT_EQ(none.serialPath, "/dev/weg");
    const auto entries = meditor::portEntries({"/dev/ttyS0"}, "/dev/weg");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (meditor::Entry{"\u2013 auswählen \u2013", ""}));
    EXPECT_EQ(entries[1], (meditor::Entry{"ttyS0", "/dev/ttyS0"}));
    EXPECT_EQ(entries[2], (meditor::Entry{"weg (nicht verbunden)", "/dev/weg"}));
}

TEST(DeviceEditorRules, FooterSentencesByProfile) {
    auto foreign = profileOf("f", "ABB");
    foreign.models = "M4M";
    foreign.source = "Handbuch S. 12";
    const auto without = meditor::profileFooter(foreign);
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0], "Modelle: M4M");
    EXPECT_EQ(without[1], "Gerätespeicher, Sternpunkt (Profil ohne Leiterspannungen L-L) und Min/Max aus dem Gerät gibt "
                          "es bei diesem Profil nicht.");
    EXPECT_EQ(without[2], "Registertabelle: Handbuch S. 12");
    foreign.registers.push_back(ProfileRegister(19006, 100, RegisterDataType::float32));
    EXPECT_EQ(meditor::profileFooter(foreign)[1],
              "Sternpunkt, Unsymmetrie und Zeigerdiagramm werden aus den Spannungsbeträgen berechnet. Gerätespeicher "
              "und Min/Max aus dem Gerät gibt es nur bei Janitza-UMG.");
    for (const auto& line : meditor::profileFooter(DeviceProfiles::profile(DeviceProfiles::janitzaID)))
        EXPECT_TRUE(line.find("Spannungsbeträgen") == std::string::npos &&
                    line.find("gibt es bei diesem Profil nicht") == std::string::npos)
            << line;
}

TEST(DeviceEditorRules, AdapterHintByHostAndChoice) {
    const auto ethernet = adapter("Ethernet", "192.168.1.10", "255.255.255.0");
    const auto usb = adapter("USB LAN", "192.168.1.20", "255.255.255.0");
    const auto ten = adapter("eth1", "10.0.0.5", "255.0.0.0");
    using H = meditor::Hint;
    struct Case {
        std::vector<NetInterface> adapters;
        std::string host, fixed;
        std::optional<H> hint;
    };
    const std::vector<Case> cases = {
        {{ethernet, usb}, "192.168.1.50", "",
         H{"Automatisch: Ethernet / USB LAN liegen im selben Subnetz – der Rechner nimmt einen davon. Besser fest wählen.", true}},
        {{ethernet}, "192.168.1.50", "", H{"Automatisch über Ethernet (192.168.1.10)", false}},
        {{}, "192.168.1.50", "", H{"Kein Adapter im Subnetz dieser IP – Verbindung läuft über das Standard-Gateway.", true}},
        {{ethernet}, "zaehler.local", "", std::nullopt},
        {{ten}, "192.168.1.50", "eth1", H{"192.168.1.50 liegt nicht im Subnetz von eth1 (10.0.0.0/8).", true}},
        {{ten}, "10.1.2.3", "eth1", std::nullopt},
        {{ten}, "192.168.1.50", "weg0", std::nullopt},
        // A meter on this computer itself (a simulator) is reached over loopback: no subnet warning,
        // neither automatic nor with an adapter chosen; the next address outside 127/8 still warns.
        {{ethernet}, "127.0.0.1", "", std::nullopt},
        {{}, "127.42.0.7", "", std::nullopt},
        {{ethernet}, "127.0.0.1", "Ethernet", std::nullopt},
        {{ten}, "127.255.255.254", "eth1", std::nullopt},
        {{}, "128.0.0.1", "", H{"Kein Adapter im Subnetz dieser IP – Verbindung läuft über das Standard-Gateway.", true}},
        {{ethernet}, "126.255.255.255", "Ethernet",
         H{"126.255.255.255 liegt nicht im Subnetz von Ethernet (192.168.1.0/24).", true}},
    };
    for (const auto& c : cases) EXPECT_EQ(meditor::adapterHint(c.adapters, c.host, c.fixed), c.hint) << c.host << c.fixed;
    const auto entries = meditor::adapterEntries({ten}, "weg0");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].first, "eth1 \u00B7 10.0.0.5 (10.0.0.0/8)");
    EXPECT_EQ(entries[2], (meditor::Entry{"weg0 (nicht angeschlossen)", "weg0"}));
}

TEST(DeviceEditorRules, IntervalsSaveConditionAndBridgeOutcome) {
    EXPECT_EQ(meditor::intervalLabel(0.2), "0,2 s");
    EXPECT_EQ(meditor::intervalLabel(1), "1 s");
    EXPECT_EQ(meditor::intervalLabel(60), "60 s");
    EXPECT_FALSE(meditor::canSave(" \t "));
    EXPECT_TRUE(meditor::canSave("\n"));  // line breaks are not trimmed
    Device d;
    d.name = "Alt";
    d.kind = ConnectionKind::rtu;
    d.port = 0;
    meditor::applyBridgeResult(d, "", std::string("192.168.4.20"));
    EXPECT_EQ(d.name, "Alt");
    EXPECT_EQ(d.host, "192.168.4.20");
    EXPECT_EQ(d.kind, ConnectionKind::tcp);
    EXPECT_EQ(d.port, 502);
    d.port = 5020;
    meditor::applyBridgeResult(d, "Verteiler 3", std::nullopt);
    EXPECT_EQ(d.port, 5020);
    EXPECT_EQ(d.name, "Verteiler 3");
}

// A loopback port that refuses: one the system just handed out and that was closed again.
std::uint16_t refusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class DeviceEditorFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override { clientMode.emplace(false); }
    void TearDown() override { clientMode.reset(); }
    bool tested(DeviceEditorView& editor) {
        return loop.runUntil([&] { return !editor.testing(); }, 15s);
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

TEST_F(DeviceEditorFixture, ConnectionTestReadsTheDemoMeterOverLoopback) {
    ModbusTCPServer server(0, std::make_shared<DemoDevice>());
    server.run();
    Device meter;
    meter.name = "Bühne links";
    meter.host = "127.0.0.1";
    meter.port = server.port();
    meter.timeout = 1;
    DeviceEditorView editor(meter, false, {});
    EXPECT_EQ(editor.saveButton()->text(), QStringLiteral("Sichern"));
    EXPECT_TRUE(editor.testResult()->parentWidget()->isHidden());
    editor.testButton()->click();
    EXPECT_FALSE(editor.testButton()->isEnabled());
    ASSERT_TRUE(tested(editor));
    EXPECT_EQ(editor.testOK(), std::optional<bool>(true)) << editor.testResult()->text().toStdString();
    const auto text = editor.testResult()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Verbindung OK – Spannung L1-N: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" V"))) << text.toStdString();
    EXPECT_TRUE(text.contains(',')) << text.toStdString();
    EXPECT_TRUE(editor.testButton()->isEnabled());

    // Editing the host keeps the result; choosing another profile removes it.
    editor.hostField()->setText(QStringLiteral("127.0.0.2"));
    emit editor.hostField()->textEdited(editor.hostField()->text());
    EXPECT_TRUE(editor.testOK().has_value());
    editor.profilePicker()->setCurrentIndex(editor.profilePicker()->findData(QString::fromUtf8(DeviceProfiles::janitzaID.data(), DeviceProfiles::janitzaID.size())));
    editor.applyProfileDefaults();
    EXPECT_FALSE(editor.testOK().has_value());
}

TEST_F(DeviceEditorFixture, ConnectionTestOfTheSimulatedMeterAndOfAClosedPort) {
    Device demo;
    demo.kind = ConnectionKind::demo;
    DeviceEditorView simulated(demo, true, {});
    EXPECT_TRUE(simulated.unitIDRow()->isHidden());  // demo meters have no unit id
    EXPECT_TRUE(simulated.ethernetSection()->isHidden());
    simulated.test();
    ASSERT_TRUE(tested(simulated));
    EXPECT_EQ(simulated.testOK(), std::optional<bool>(true));
    EXPECT_TRUE(simulated.testResult()->text().contains(QStringLiteral("Verbindung OK – Spannung L1-N: ")));

    Device closed;
    closed.host = "127.0.0.1";
    closed.port = 1;
    closed.timeout = 0.5;
    DeviceEditorView refused(closed, true, {});
    refused.test();
    ASSERT_TRUE(tested(refused));
    EXPECT_EQ(refused.testOK(), std::optional<bool>(false));
    EXPECT_TRUE(refused.testResult()->text().contains(QStringLiteral("Verbindung fehlgeschlagen: ")))
        << refused.testResult()->text().toStdString();
}

TEST_F(DeviceEditorFixture, OnAClientNothingIsReadLocally) {
    clientMode->set(true);
    Device d;
    d.kind = ConnectionKind::rtu;
    d.serialPath = "/dev/ttyUSB0";
    DeviceEditorView editor(d, false, {});
    // Only the choice prompt and the set path, marked as not connected.
    ASSERT_EQ(editor.portPicker()->count(), 2);
    EXPECT_EQ(editor.portPicker()->itemText(1), QStringLiteral("ttyUSB0 (nicht verbunden)"));
    editor.test();
    EXPECT_EQ(editor.testOK(), std::optional<bool>(false));
    EXPECT_TRUE(editor.testResult()->text().endsWith(QStringLiteral("Server kann das noch nicht (Update nötig)")));
}

TEST_F(DeviceEditorFixture, FormFollowsKindProfileAndName) {
    Device d;
    std::optional<Device> saved;
    DeviceEditorView editor(d, true, [&](const Device& device) { saved = device; });
    editor.listPorts = [] { return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB3"}; };
    editor.listInterfaces = [] { return std::vector<NetInterface>{}; };
    EXPECT_EQ(editor.saveButton()->text(), QStringLiteral("Hinzufügen"));
    EXPECT_FALSE(editor.ethernetSection()->isHidden());
    EXPECT_TRUE(editor.bridgeSection()->isHidden());
    EXPECT_EQ(editor.kindPicker()->itemText(1), QStringLiteral("Modbus RTU (RS485)"));

    // The profile picker: manufacturers head their profiles, which stand for the ids.
    const int korvenna = editor.profilePicker()->findData(QString::fromUtf8(DeviceProfiles::korvennaVerteilerID.data(),
                                                                             DeviceProfiles::korvennaVerteilerID.size()));
    ASSERT_GE(korvenna, 0);
    editor.nameField()->setText(QStringLiteral("  "));
    emit editor.nameField()->textEdited(editor.nameField()->text());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    editor.profilePicker()->setCurrentIndex(korvenna);
    EXPECT_EQ(editor.device().kind, ConnectionKind::rtu);
    EXPECT_EQ(editor.device().name, "Korvenna-Verteiler");
    EXPECT_EQ(editor.device().serialPath, "/dev/ttyUSB3");
    EXPECT_FALSE(editor.serialSection()->isHidden());
    EXPECT_TRUE(editor.ethernetSection()->isHidden());
    EXPECT_EQ(editor.portPicker()->currentText(), QStringLiteral("ttyUSB3"));
    EXPECT_TRUE(editor.saveButton()->isEnabled());

    // The bridge profile over TCP shows its section; the network button wants a host.
    const int bridge = editor.profilePicker()->findData(
        QString::fromUtf8(DeviceProfiles::usbBridgeID.data(), DeviceProfiles::usbBridgeID.size()));
    ASSERT_GE(bridge, 0);
    editor.profilePicker()->setCurrentIndex(bridge);
    editor.kindPicker()->setCurrentIndex(0);
    EXPECT_FALSE(editor.bridgeSection()->isHidden());
    editor.hostField()->setText(QStringLiteral(" \t"));
    emit editor.hostField()->textEdited(editor.hostField()->text());
    EXPECT_FALSE(editor.bridgeNetworkButton()->isEnabled());
    EXPECT_TRUE(editor.adapterHint()->isHidden());

    editor.saveButton()->click();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->name, "Korvenna-Verteiler");
    EXPECT_EQ(saved->kind, ConnectionKind::tcp);
}

TEST_F(DeviceEditorFixture, TheAddButtonOpensTheEditorAndSavingAddsTheMeter) {
    DeviceStore store;
    MainWindow window(store);
    const auto before = store.devices().size();
    window.addMeterButton()->click();
    ASSERT_NE(window.meterEditor(), nullptr);
    EXPECT_EQ(window.meterEditor()->device().name, "UMG 96RM");
    EXPECT_TRUE(window.meterEditor()->device().autoConnect);
    window.meterEditor()->kindPicker()->setCurrentIndex(2);  // "Demo-Gerät"
    window.meterEditor()->saveButton()->click();
    EXPECT_EQ(store.devices().size(), before + 1);
    EXPECT_EQ(store.devices().back().kind, ConnectionKind::demo);
}

// Through the add button as a technician does it: the new meter is ticked "Beim Start automatisch
// verbinden" and connects to the simulated meter on loopback without a restart.
TEST_F(DeviceEditorFixture, AMeterAddedToConnectAutomaticallyConnectsAtOnce) {
    ModbusTCPServer server(0, std::make_shared<DemoDevice>());
    server.run();
    DeviceStore store;
    MainWindow window(store);
    window.addMeterButton()->click();
    auto* editor = window.meterEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->device().autoConnect);
    editor->hostField()->setText(QStringLiteral("127.0.0.1"));
    emit editor->hostField()->textEdited(editor->hostField()->text());
    auto* port = editor->ethernetSection()->findChild<QSpinBox*>();
    ASSERT_NE(port, nullptr);
    port->setValue(server.port());
    editor->saveButton()->click();
    ASSERT_FALSE(store.devices().empty());
    const auto monitor = store.monitor(store.devices().back().id);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_TRUE(loop.runUntil([&] { return monitor->status().state == MeterStatus::State::online; }, 15s))
        << monitor->status().message;
    monitor->stop();
}

// At the editor's own size, when the test ends, the result's section is fully in view. Over TCP to a loopback port that refuses, and over
// RS485 (the longest form) to a serial device that is not there.
TEST_F(DeviceEditorFixture, TheTestResultIsScrolledIntoView) {
    Device tcp;
    tcp.host = "127.0.0.1";
    tcp.port = refusedLoopbackPort();
    tcp.timeout = 0.5;
    Device rtu;
    rtu.kind = ConnectionKind::rtu;
    rtu.serialPath = "/dev/ttyQVnichtvorhanden";
    rtu.timeout = 0.5;
    for (const auto& [name, meter] : {std::pair{"Modbus TCP", tcp}, std::pair{"RS485", rtu}}) {
        SCOPED_TRACE(name);
        DeviceEditorView editor(meter, true, {});
        editor.show();
        QCoreApplication::processEvents();
        auto* scroll = editor.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        editor.testButton()->click();
        ASSERT_TRUE(tested(editor));
        ASSERT_EQ(editor.testOK(), std::optional<bool>(false));
        // The RS485 form is the longest: there the result lies below the visible part at this size.
        if (meter.kind == ConnectionKind::rtu)
            ASSERT_GT(scroll->widget()->height(), scroll->viewport()->height()) << "the form with its result fits";
        auto* section = editor.testResult()->parentWidget();
        ASSERT_TRUE(editor.testResult()->isVisible());
        const QRect shown(section->mapTo(scroll->viewport(), QPoint(0, 0)), section->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << "result at " << shown.y() << "–" << shown.bottom() << ", viewport height " << scroll->viewport()->height();
    }
}

}  // namespace
}  // namespace qv
