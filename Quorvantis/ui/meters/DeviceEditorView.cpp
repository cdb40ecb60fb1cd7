#include "Quorvantis/ui/meters/DeviceEditorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/meters/MeterConnectionTest.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceEditorRules.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "core/modbus/ModbusRTUClient.h"
#include "core/profiles/DeviceProfiles.h"

namespace qv {

namespace {

QString editorText(const std::string& text) { return QString::fromStdString(text); }

QLabel* editorFooter(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    return label;
}

// Selects the entry whose data is `value`, without signals.
void selectEditorEntry(QComboBox* box, const QVariant& value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

DeviceEditorView::DeviceEditorView(Device device, bool isNew, std::function<void(const Device&)> onSave, QWidget* parent)
    : QDialog(parent), device_(std::move(device)), isNew_(isNew), onSave_(std::move(onSave)),
      profiles_(DeviceProfiles::all()) {
    listPorts = [] { return ModbusRTUClient::availablePorts(); };
    listInterfaces = [] { return NetInterface::list(); };
    openBridgeSetup = [this](const BridgeSheet&) {
        QDialog sheet(this);
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(new NotBuiltPage(QStringLiteral("Brücke einrichten")));
        auto* close = new QPushButton(QStringLiteral("Schließen"));
        connect(close, &QPushButton::clicked, &sheet, &QDialog::accept);
        layout->addWidget(close, 0, Qt::AlignRight);
        sheet.exec();
    };
    // On a client the meters hang at the server: its ports and adapters are not asked for here yet.
    if (ClientMode::active()) {
        listPorts = [] { return std::vector<std::string>{}; };
        listInterfaces = [] { return std::vector<NetInterface>{}; };
    }
    ports_ = listPorts();
    setFixedSize(500, 600);
    build();
    refresh();
}

DeviceEditorView::~DeviceEditorView() = default;

QWidget* DeviceEditorView::unitIDRow() const { return unitRow_; }

std::optional<bool> DeviceEditorView::testOK() const {
    if (!testText_) return std::nullopt;
    return testOK_;
}

void DeviceEditorView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 16, 16, 16);

    // The meter: name, profile, connection kind, and the profile's footer.
    auto* general = new QGroupBox;
    auto* generalForm = new QFormLayout(general);
    name_ = new QLineEdit;
    profile_ = new QComboBox;
    kind_ = new QComboBox;
    kind_->addItem(QStringLiteral("Modbus TCP (Ethernet)"), static_cast<int>(ConnectionKind::tcp));
    kind_->addItem(QStringLiteral("Modbus RTU (RS485)"), static_cast<int>(ConnectionKind::rtu));
    kind_->addItem(QStringLiteral("Demo-Gerät"), static_cast<int>(ConnectionKind::demo));
    generalForm->addRow(QStringLiteral("Name"), name_);
    generalForm->addRow(QStringLiteral("Messgerät"), profile_);
    generalForm->addRow(QStringLiteral("Verbindung"), kind_);
    footer_ = editorFooter("");
    generalForm->addRow(footer_);
    sections->addWidget(general);

    // Modbus TCP.
    ethernet_ = new QGroupBox(QStringLiteral("Ethernet"));
    auto* tcpForm = new QFormLayout(ethernet_);
    host_ = new QLineEdit;
    port_ = new QSpinBox;
    port_->setRange(-999999, 999999);  // saved as entered; a connection limits it to 0 … 65535
    port_->setGroupSeparatorShown(false);
    adapter_ = new QComboBox;
    hint_ = new QLabel;
    hint_->setWordWrap(true);
    tcpForm->addRow(QStringLiteral("IP-Adresse / Hostname"), host_);
    tcpForm->addRow(QStringLiteral("Port"), port_);
    tcpForm->addRow(QStringLiteral("Netzwerkadapter"), adapter_);
    tcpForm->addRow(hint_);
    tcpForm->addRow(editorFooter("Standard-Port 502 (Modbus TCP). Für Geräte mit RS485 über ein Modbus-Gateway die "
                                 "Geräteadresse als Unit-ID eintragen. Ein fester Adapter ist nötig, wenn mehrere "
                                 "Adapter im selben Subnetz liegen."));
    sections->addWidget(ethernet_);

    bridge_ = new QGroupBox(QStringLiteral("USB-Brücke"));
    auto* bridgeColumn = new QVBoxLayout(bridge_);
    auto* bridgeRow = new QHBoxLayout;
    bridgeUSB_ = new QPushButton(QStringLiteral("Per USB-C einrichten …"));
    bridgeNetwork_ = new QPushButton(QStringLiteral("Übers Netz einstellen …"));
    bridgeRow->addWidget(bridgeUSB_);
    bridgeRow->addWidget(bridgeNetwork_);
    bridgeRow->addStretch();
    bridgeColumn->addLayout(bridgeRow);
    bridgeColumn->addWidget(editorFooter(
        "Name, WLAN, Ersatz-WLAN und feste IP der Brücke. Beim ersten Mal per USB-C am Rechner – dabei wird sie mit "
        "diesem Rechner gekoppelt; danach geht es übers Netz. Am Verteiler selbst ändert das nichts."));
    sections->addWidget(bridge_);

    // Modbus RTU.
    rs485_ = new QGroupBox(QStringLiteral("RS485 (USB-Adapter)"));
    auto* rtuForm = new QFormLayout(rs485_);
    serial_ = new QComboBox;
    auto* rescan = new QPushButton(QStringLiteral("\u21BB"));
    rescan->setToolTip(QStringLiteral("Schnittstellen neu suchen"));
    rescan->setProperty("symbol", QStringLiteral("arrow.clockwise"));
    auto* serialRow = new QHBoxLayout;
    serialRow->addWidget(serial_, 1);
    serialRow->addWidget(rescan);
    rtuForm->addRow(QStringLiteral("Schnittstelle"), serialRow);
    baud_ = new QComboBox;
    for (const int rate : meditor::baudRates) baud_->addItem(QString::number(rate), rate);
    rtuForm->addRow(QStringLiteral("Baudrate"), baud_);
    auto* korvenna = editorFooter(
        "Korvenna-/vardeno-Verteiler über die USB-Buchse „NW“: Messgerät „vardeno Korvenna-Verteiler“ wählen – stellt "
        "921600 Baud, 8N1 ein; die Geräteadresse spielt dort keine Rolle.");
    rtuForm->addRow(korvenna);
    parity_ = new QComboBox;
    for (const auto parity : SerialParityInfo::allCases)
        parity_->addItem(QString::fromUtf8(std::string(SerialParityInfo::rawValue(parity)).c_str()), static_cast<int>(parity));
    rtuForm->addRow(QStringLiteral("Parität"), parity_);
    stopBits_ = new QComboBox;
    stopBits_->addItem(QStringLiteral("1"), 1);
    stopBits_->addItem(QStringLiteral("2"), 2);
    rtuForm->addRow(QStringLiteral("Stoppbits"), stopBits_);
    rtuForm->addRow(editorFooter("Für UMG 96RM / -P / -CBM über USB-RS485-Adapter. Baudrate und Geräteadresse müssen zu "
                                 "den Parametern im Gerät passen (Adr. 000 = Geräteadresse, Adr. 001 = Baudrate)."));
    sections->addWidget(rs485_);

    demo_ = new QGroupBox;
    auto* demoColumn = new QVBoxLayout(demo_);
    demoColumn->addWidget(editorFooter("Simuliertes Gerät mit realistischen Messwerten – zum Ausprobieren ohne Hardware."));
    sections->addWidget(demo_);

    // Polling.
    auto* polling = new QGroupBox(QStringLiteral("Abfrage"));
    auto* pollForm = new QFormLayout(polling);
    unitID_ = new QSpinBox;
    unitID_->setRange(-999999, 999999);
    unitID_->setGroupSeparatorShown(false);
    timeout_ = new QDoubleSpinBox;
    timeout_->setRange(meditor::minimumTimeout, 3600);
    timeout_->setDecimals(2);
    timeout_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    unitRow_ = unitID_;
    timeoutRow_ = timeout_;
    pollForm->addRow(QStringLiteral("Modbus-Geräteadresse (Unit-ID)"), unitID_);
    pollForm->addRow(QStringLiteral("Timeout (s)"), timeout_);
    timeoutProblem_ = new QLabel;
    timeoutProblem_->setWordWrap(true);
    timeoutProblem_->setStyleSheet(QStringLiteral("color: rgb(255,59,48); font-size: 11px;"));
    pollForm->addRow(timeoutProblem_);
    autoConnect_ = new QCheckBox(QStringLiteral("Beim Start automatisch verbinden"));
    pollForm->addRow(autoConnect_);
    interval_ = new QComboBox;
    for (const double seconds : meditor::pollIntervals) interval_->addItem(editorText(meditor::intervalLabel(seconds)), seconds);
    pollForm->addRow(QStringLiteral("Intervall"), interval_);
    sections->addWidget(polling);

    resultSection_ = new QGroupBox;
    auto* resultRow = new QHBoxLayout(resultSection_);
    result_ = new QLabel;
    result_->setWordWrap(true);
    resultRow->addWidget(result_);
    sections->addWidget(resultSection_);
    sections->addStretch();

    scroll_ = new QScrollArea;
    scroll_->setWidget(form);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    testButton_ = new QPushButton(QStringLiteral("Verbindung testen"));
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(60);
    progress_->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    save_ = new QPushButton(isNew_ ? QStringLiteral("Hinzufügen") : QStringLiteral("Sichern"));
    save_->setDefault(true);
    bar->addWidget(testButton_);
    bar->addWidget(progress_);
    bar->addStretch();
    bar->addWidget(cancel_);
    bar->addWidget(save_);
    outer->addLayout(bar);

    fillProfiles();

    // Every control writes its field of the working copy.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        device_.name = text.toStdString();
        refresh();
    });
    connect(profile_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_ || !profile_->currentData().isValid()) return;
        device_.profileID = profile_->currentData().toString().toStdString();
        applyProfileDefaults();
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        device_.kind = static_cast<ConnectionKind>(kind_->currentData().toInt());
        refresh();
    });
    connect(host_, &QLineEdit::textEdited, this, [this](const QString& text) {
        device_.host = text.toStdString();
        refresh();
    });
    connect(port_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!filling_) device_.port = value;
    });
    connect(adapter_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        device_.interfaceName = adapter_->currentData().toString().toStdString();
        refresh();
    });
    connect(serial_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        device_.serialPath = serial_->currentData().toString().toStdString();
        refresh();
    });
    connect(rescan, &QPushButton::clicked, this, [this] {
        ports_ = listPorts();
        refresh();
    });
    connect(baud_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) device_.baudRate = baud_->currentData().toInt();
    });
    connect(parity_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) device_.parity = static_cast<SerialParity>(parity_->currentData().toInt());
    });
    connect(stopBits_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) device_.stopBits = stopBits_->currentData().toInt();
    });
    connect(unitID_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!filling_) device_.unitID = value;
    });
    connect(timeout_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (filling_) return;
        device_.timeout = value;
        refresh();
    });
    // A stored time-out below the field's least shows as that least; leaving the field takes what it shows.
    connect(timeout_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (filling_ || device_.timeout == timeout_->value()) return;
        device_.timeout = timeout_->value();
        refresh();
    });
    connect(autoConnect_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) device_.autoConnect = on;
    });
    connect(interval_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) device_.pollInterval = interval_->currentData().toDouble();
    });
    connect(bridgeUSB_, &QPushButton::clicked, this, [this] {
        if (openBridgeSetup) openBridgeSetup(BridgeSheet{});
    });
    connect(bridgeNetwork_, &QPushButton::clicked, this, [this] {
        if (openBridgeSetup) openBridgeSetup(BridgeSheet{device_.host});
    });
    connect(testButton_, &QPushButton::clicked, this, [this] { test(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!meditor::canSave(device_.name) || meditor::timeoutProblem(device_)) return;
        if (onSave_) onSave_(device_);
        accept();
    });
}

void DeviceEditorView::fillProfiles() {
    filling_ = true;
    profile_->clear();
    auto* model = qobject_cast<QStandardItemModel*>(profile_->model());
    for (const auto& [manufacturer, profiles] : meditor::profileGroups(profiles_)) {
        // The manufacturer heads its profiles and cannot be chosen itself.
        profile_->addItem(editorText(manufacturer));
        if (model) model->item(profile_->count() - 1)->setEnabled(false);
        for (const auto& profile : profiles) profile_->addItem(QStringLiteral("   ") + editorText(profile.displayName()),
                                                               editorText(profile.id));
    }
    filling_ = false;
}

void DeviceEditorView::applyProfileDefaults() {
    const auto profile = meditor::currentProfile(profiles_, device_.profileID);
    if (profile.serialOnly) ports_ = listPorts();
    meditor::applyProfileDefaults(device_, profile, ports_);
    clearTestResult();
    refresh();
}

void DeviceEditorView::pickUSBPort() {
    meditor::pickUSBPort(device_, ports_);
    refresh();
}

void DeviceEditorView::clearTestResult() { testText_.reset(); }

void DeviceEditorView::test() {
    testing_ = true;
    clearTestResult();
    refresh();
    if (ClientMode::active()) {
        // The server's test is not reachable from here yet: the answer of a server without it.
        testOK_ = false;
        testText_ = "Server kann das noch nicht (Update nötig)";
        testing_ = false;
        refresh();
        revealTestResult();
        return;
    }
    QPointer<DeviceEditorView> self(this);
    MeterConnectionTest::run(device_, meditor::currentProfile(profiles_, device_.profileID),
                             [self](MeterConnectionTest::Outcome outcome) {
                                 if (!self) return;
                                 self->testOK_ = outcome.ok;
                                 self->testText_ = outcome.text;
                                 self->testing_ = false;
                                 self->refresh();
                                 self->revealTestResult();
                             });
}

void DeviceEditorView::revealTestResult() {
    // The result sits below the form's last section, usually out of sight at the editor's size.
    // Its place is only known once the form has been laid out with it.
    if (auto* layout = scroll_->widget()->layout()) layout->activate();
    scroll_->ensureWidgetVisible(resultSection_);
}

void DeviceEditorView::fillPorts() {
    serial_->clear();
    for (const auto& [label, value] : meditor::portEntries(ports_, device_.serialPath))
        serial_->addItem(editorText(label), editorText(value));
    serial_->setCurrentIndex(serial_->findData(editorText(device_.serialPath)));
}

void DeviceEditorView::fillAdapters() {
    const auto adapters = meditor::offeredAdapters(listInterfaces());
    adapter_->clear();
    for (const auto& [label, value] : meditor::adapterEntries(adapters, device_.interfaceName))
        adapter_->addItem(editorText(label), editorText(value));
    adapter_->setCurrentIndex(adapter_->findData(editorText(device_.interfaceName)));
    const auto hint = meditor::adapterHint(adapters, device_.host, device_.interfaceName);
    hint_->setVisible(hint.has_value());
    hint_->setText(hint ? editorText(hint->text) : QString());
    hint_->setStyleSheet(hint && hint->warning ? QStringLiteral("color: rgb(255,149,0); font-size: 11px;")
                                               : QStringLiteral("color: palette(mid); font-size: 11px;"));
}

void DeviceEditorView::refresh() {
    filling_ = true;
    if (name_->text().toStdString() != device_.name) name_->setText(editorText(device_.name));
    selectEditorEntry(profile_, editorText(device_.profileID));
    selectEditorEntry(kind_, static_cast<int>(device_.kind));
    const auto profile = meditor::currentProfile(profiles_, device_.profileID);
    std::string footer;
    for (const auto& line : meditor::profileFooter(profile)) footer += (footer.empty() ? "" : "\n") + line;
    footer_->setText(editorText(footer));

    const bool tcp = device_.kind == ConnectionKind::tcp, rtu = device_.kind == ConnectionKind::rtu,
               demo = device_.kind == ConnectionKind::demo;
    ethernet_->setVisible(tcp);
    bridge_->setVisible(tcp && device_.profileID == DeviceProfiles::usbBridgeID);
    rs485_->setVisible(rtu);
    demo_->setVisible(demo);
    if (host_->text().toStdString() != device_.host) host_->setText(editorText(device_.host));
    port_->setValue(device_.port);
    fillAdapters();
    bridgeNetwork_->setEnabled(!meditor::trimmedSpacesAndTabs(device_.host).empty());
    fillPorts();
    selectEditorEntry(baud_, device_.baudRate);
    selectEditorEntry(parity_, static_cast<int>(device_.parity));
    selectEditorEntry(stopBits_, device_.stopBits);
    unitID_->setValue(device_.unitID);
    // Set only when it differs: setting rewrites the text, which would break a number being typed.
    if (timeout_->value() != device_.timeout) timeout_->setValue(device_.timeout);
    autoConnect_->setChecked(device_.autoConnect);
    selectEditorEntry(interval_, device_.pollInterval);
    // Demo meters have no unit id and no timeout; the values stay in the record.
    for (QWidget* field : {unitRow_, timeoutRow_}) {
        field->setVisible(!demo);
        if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()))
            if (auto* label = form->labelForField(field)) label->setVisible(!demo);
    }

    resultSection_->setVisible(testText_.has_value());
    if (testText_) {
        result_->setText((testOK_ ? QStringLiteral("\u2714 ") : QStringLiteral("\u2716 ")) + editorText(*testText_));
        result_->setStyleSheet(testOK_ ? QStringLiteral("color: rgb(52,199,89);") : QStringLiteral("color: rgb(255,59,48);"));
    }
    testButton_->setEnabled(!testing_);
    progress_->setVisible(testing_);
    const auto timeoutProblem = meditor::timeoutProblem(device_);
    timeoutProblem_->setVisible(timeoutProblem.has_value());
    timeoutProblem_->setText(timeoutProblem ? editorText(*timeoutProblem) : QString());
    save_->setEnabled(meditor::canSave(device_.name) && !timeoutProblem);
    filling_ = false;
}

}  // namespace qv
