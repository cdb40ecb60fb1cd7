#include "Quorvantis/ui/network/NetDeviceEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <utility>

#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/devicetools/ServerTools.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetDeviceEditorRules.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

using Rules = NetDeviceEditorRules;

constexpr int symbolRole = Qt::UserRole + 1;
const QString secondaryStyle = QStringLiteral("color: palette(mid); font-size: 11px;");
const QString smallSecondaryStyle = QStringLiteral("color: palette(mid); font-size: 10px;");
const QString redStyle = QStringLiteral("color: rgb(255,59,48);");
const QString secondaryColour = QStringLiteral("color: palette(mid);");

QLabel* captionLabel(const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(secondaryStyle);
    return label;
}

void setTextIfChanged(QLineEdit* field, const std::string& text) {
    const QString wanted = q(text);
    if (field->text() == wanted) return;  // keeps the cursor where the user types
    const QSignalBlocker quiet(field);
    field->setText(wanted);
}

void selectData(QComboBox* box, const QVariant& value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

void setChecked(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

QFormLayout* formOf(QWidget* control) {
    for (QWidget* up = control ? control->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(up->layout()); form && form->indexOf(control) >= 0) return form;
    return nullptr;
}

}  // namespace

NetDeviceEditor::NetDeviceEditor(NetworkMonitor& net, NetDevice device, bool isNew,
                                 std::function<void(const NetDevice&)> save, QWidget* parent)
    : QDialog(parent), net_(net), device_(std::move(device)), isNew_(isNew), onSave_(std::move(save)) {
    facts = [this](const NetDevice& copy) {
        auto known = NetDeviceEditorFacts::of(net_, copy, clock().now());
        if (const NetHealth* health = net_.health()) {
            if (const auto found = health->autoParent().find(copy.id); found != health->autoParent().end())
                known.autoParentID = found->second;
            if (const auto found = health->detectedVLAN().find(copy.id); found != health->detectedVLAN().end())
                known.detectedVLAN = found->second;
        }
        return known;
    };
    setModal(true);
    setFixedSize(500, 680);
    build();
    connectControls();
    refresh();
    // The monitor's state is drawn afresh whenever it announces a change.
    observer_ = net_.observe([self = QPointer<NetDeviceEditor>(this)] {
        if (self) self->refresh();
    });
}

NetDeviceEditor::~NetDeviceEditor() { net_.unobserve(observer_); }

void NetDeviceEditor::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 16, 16, 16);

    // The device.
    auto* general = new QGroupBox;
    auto* generalForm = new QFormLayout(general);
    template_ = new QComboBox;
    auto* model = new QStandardItemModel(template_);
    auto* none = new QStandardItem(q(Rules::noTemplate));
    none->setData(QString(), Qt::UserRole);
    model->appendRow(none);
    for (const auto& group : DeviceTemplate::groups()) {
        auto* heading = new QStandardItem(q(group));
        heading->setFlags(Qt::NoItemFlags);  // a heading, not a choice
        model->appendRow(heading);
        for (const auto& kind : DeviceTemplate::all()) {
            if (kind.group != group) continue;
            auto* item = new QStandardItem(QStringLiteral("    ") + q(kind.name));
            item->setData(q(kind.id), Qt::UserRole);
            model->appendRow(item);
        }
    }
    template_->setModel(model);
    generalForm->addRow(QStringLiteral("Vorlage"), template_);
    summary_ = captionLabel();
    generalForm->addRow(summary_);
    name_ = new QLineEdit;
    generalForm->addRow(QStringLiteral("Name"), name_);
    nameFromDevice_ = new QCheckBox(QStringLiteral("Namen vom Gerät übernehmen"));
    nameFromDevice_->setToolTip(q(Rules::nameFromDeviceTip));
    generalForm->addRow(nameFromDevice_);
    reported_ = captionLabel();
    generalForm->addRow(reported_);
    ip_ = new QLineEdit;
    generalForm->addRow(QStringLiteral("IP-Adresse"), ip_);
    role_ = new QComboBox;
    for (const auto role : allNetDeviceRoles()) {
        role_->addItem(q(rawValue(role)), static_cast<int>(role));
        role_->setItemData(role_->count() - 1, q(icon(role)), symbolRole);
    }
    generalForm->addRow(QStringLiteral("Typ"), role_);
    maRole_ = new QComboBox;
    for (const auto role : {MARole::none, MARole::master, MARole::backup})
        maRole_->addItem(q(Rules::maRoleTitle(role)), static_cast<int>(role));
    maRole_->setToolTip(q(Rules::maRoleTip));
    generalForm->addRow(QStringLiteral("Rolle in der MA-Session"), maRole_);
    monitored_ = new QCheckBox(QStringLiteral("Überwachen"));
    monitored_->setToolTip(q(Rules::monitoredTip));
    generalForm->addRow(monitored_);
    alarm_ = new QCheckBox(QStringLiteral("Ausfall melden"));
    generalForm->addRow(alarm_);
    notes_ = new QLineEdit;
    generalForm->addRow(QStringLiteral("Notiz (optional)"), notes_);
    networkFooter_ = captionLabel();
    generalForm->addRow(networkFooter_);
    sections->addWidget(general);

    // Dependency and VLAN.
    auto* dependency = new QGroupBox(buttonText("Abhängigkeit & VLAN"));
    auto* dependencyForm = new QFormLayout(dependency);
    parent_ = new QComboBox;
    dependencyForm->addRow(QStringLiteral("Hängt an"), parent_);
    auto* vlanRow = new QWidget;
    auto* vlanLine = new QHBoxLayout(vlanRow);
    vlanLine->setContentsMargins(0, 0, 0, 0);
    vlan_ = new QLineEdit;
    vlan_->setPlaceholderText(QStringLiteral("egal"));
    vlan_->setFixedWidth(70);
    vlan_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), vlan_));
    detected_ = new QLabel;
    vlanLine->addWidget(vlan_);
    vlanLine->addWidget(detected_);
    vlanLine->addStretch();
    dependencyForm->addRow(QStringLiteral("Soll-VLAN"), vlanRow);
    dependencyForm->addRow(captionLabel(q(Rules::dependencyFooter)));
    sections->addWidget(dependency);

    // SNMP.
    auto* snmp = new QGroupBox(QStringLiteral("SNMP (v2c, nur lesend)"));
    auto* snmpForm = new QFormLayout(snmp);
    snmp_ = new QCheckBox(QStringLiteral("SNMP abfragen"));
    snmpForm->addRow(snmp_);
    community_ = new QLineEdit;
    snmpForm->addRow(QStringLiteral("Community"), community_);
    port_ = new QSpinBox;
    port_->setRange(-999999, 999999);  // kept as typed; a port outside 1 … 65535 keeps the save button off
    port_->setGroupSeparatorShown(false);
    snmpForm->addRow(QStringLiteral("Port"), port_);
    extraBlock_ = new QWidget;
    auto* extraColumn = new QVBoxLayout(extraBlock_);
    extraColumn->setContentsMargins(0, 0, 0, 0);
    extraColumn->setSpacing(4);
    extraColumn->addWidget(new QLabel(QStringLiteral("Eigene Werte (optional)")), 0, Qt::AlignLeft);
    extra_ = new QPlainTextEdit;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() > 0 ? mono.pointSizeF() * 0.85 : 9);
    extra_->setFont(mono);
    extra_->setFixedHeight(54);
    extraColumn->addWidget(extra_);
    auto* hint = new QLabel(q(Rules::extraValuesHint));
    hint->setWordWrap(true);
    hint->setStyleSheet(smallSecondaryStyle);
    extraColumn->addWidget(hint);
    snmpForm->addRow(extraBlock_);
    snmpForm->addRow(captionLabel(q(Rules::snmpFooter)));
    sections->addWidget(snmp);

    // The last test's answer.
    resultSection_ = new QGroupBox;
    auto* resultColumn = new QVBoxLayout(resultSection_);
    result_ = new QLabel;
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultColumn->addWidget(result_);
    sections->addWidget(resultSection_);
    sections->addStretch();

    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    auto* barWidget = new QWidget;
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(16, 16, 16, 16);
    testButton_ = new QPushButton(QStringLiteral("Testen"));
    testButton_->setAutoDefault(false);
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);  // spinning: no known end
    progress_->setTextVisible(false);
    progress_->setFixedSize(40, 12);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(q(Rules::saveTitle(isNew_)));
    save_->setDefault(true);
    bar->addWidget(testButton_);
    bar->addWidget(progress_);
    bar->addStretch();
    bar->addWidget(cancel_);
    bar->addWidget(save_);
    outer->addWidget(barWidget);
}

void NetDeviceEditor::connectControls() {
    connect(template_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = template_->itemData(index, Qt::UserRole);
        if (!id.isValid()) return;  // a group heading
        change([&](NetDevice& d) { d.templateID = id.toString().toStdString(); });
    });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        change([&](NetDevice& d) { d.name = text.toStdString(); }, /*nameTyped*/ true);
    });
    connect(nameFromDevice_, &QCheckBox::toggled, this, [this](bool on) { change([&](NetDevice& d) { d.nameFromDevice = on; }); });
    connect(ip_, &QLineEdit::textEdited, this, [this](const QString& text) { change([&](NetDevice& d) { d.ip = text.toStdString(); }); });
    connect(role_, &QComboBox::currentIndexChanged, this, [this](int index) {
        change([&](NetDevice& d) { d.role = static_cast<NetDeviceRole>(role_->itemData(index).toInt()); });
    });
    connect(maRole_, &QComboBox::currentIndexChanged, this, [this](int index) {
        change([&](NetDevice& d) { d.maRole = static_cast<MARole>(maRole_->itemData(index).toInt()); });
    });
    connect(monitored_, &QCheckBox::toggled, this, [this](bool on) { change([&](NetDevice& d) { d.monitored = on; }); });
    connect(alarm_, &QCheckBox::toggled, this, [this](bool on) { change([&](NetDevice& d) { d.alarmOnOffline = on; }); });
    connect(notes_, &QLineEdit::textEdited, this, [this](const QString& text) { change([&](NetDevice& d) { d.notes = text.toStdString(); }); });
    connect(parent_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString id = parent_->itemData(index).toString();
        change([&](NetDevice& d) { d.parentID = id.isEmpty() ? std::nullopt : std::optional(id.toStdString()); });
    });
    connect(vlan_, &QLineEdit::textEdited, this, [this](const QString& text) {
        change([&](NetDevice& d) { d.vlan = Rules::wholeNumber(text.toStdString()); });
    });
    connect(snmp_, &QCheckBox::toggled, this, [this](bool on) { change([&](NetDevice& d) { d.snmp = on; }); });
    connect(community_, &QLineEdit::textEdited, this, [this](const QString& text) {
        change([&](NetDevice& d) { d.community = text.toStdString(); });
    });
    connect(port_, &QSpinBox::valueChanged, this, [this](int value) { change([&](NetDevice& d) { d.snmpPort = value; }); });
    connect(extra_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = extra_->toPlainText().toStdString();
        if (text != device_.extraOIDs) change([&](NetDevice& d) { d.extraOIDs = text; });
    });
    connect(testButton_, &QPushButton::clicked, this, [this] { test(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!Rules::canSave(device_)) return;
        if (onSave_) onSave_(device_);
        accept();
    });
}

void NetDeviceEditor::change(const std::function<void(NetDevice&)>& edit, bool nameTyped) {
    const NetDevice before = device_;
    edit(device_);
    // The rules ask what the device reports for the copy as it stands now.
    Rules::apply(device_, before, nameTyped, facts ? facts(device_).reported : std::nullopt);
    refresh();
}

bool NetDeviceEditor::rowShown(QWidget* control) const {
    QFormLayout* form = formOf(control);
    return form ? form->isRowVisible(control) : false;
}

void NetDeviceEditor::refresh() {
    shown_ = facts ? facts(device_) : NetDeviceEditorFacts{};

    selectData(template_, q(device_.templateID));
    if (template_->currentIndex() < 0) selectData(template_, QString());
    const DeviceTemplate* chosen = DeviceTemplate::find(device_.templateID);
    summary_->setText(chosen ? q(Rules::templateSummary(*chosen)) : QString());
    formOf(summary_)->setRowVisible(summary_, chosen != nullptr);

    setTextIfChanged(name_, device_.name);
    setChecked(nameFromDevice_, device_.nameFromDevice);
    const auto reported = Rules::reportedNameLine(device_, shown_.reported);
    reported_->setText(q(reported.value_or("")));
    formOf(reported_)->setRowVisible(reported_, reported.has_value());
    setTextIfChanged(ip_, device_.ip);
    selectData(role_, static_cast<int>(device_.role));
    selectData(maRole_, static_cast<int>(device_.maRole));
    formOf(maRole_)->setRowVisible(maRole_, Rules::offersMARole(device_.templateID));
    setChecked(monitored_, device_.monitored);
    setChecked(alarm_, device_.alarmOnOffline);
    alarm_->setEnabled(device_.monitored);
    setTextIfChanged(notes_, device_.notes);
    networkFooter_->setText(q(Rules::networkFooter(device_, shown_.adapterText)));

    {
        const QSignalBlocker quiet(parent_);
        parent_->clear();
        for (const auto& entry : Rules::parentEntries(device_, shown_.devices, shown_.autoParentID))
            parent_->addItem(q(entry.title), entry.id ? q(*entry.id) : QString());
        const int at = parent_->findData(device_.parentID ? q(*device_.parentID) : QString());
        // A fixed parent that is no longer configured still reads as the automatic choice.
        parent_->setCurrentIndex(at >= 0 ? at : 0);
    }
    // The field shows what was typed while it reads as the same number.
    if (Rules::wholeNumber(vlan_->text().toStdString()) != device_.vlan) setTextIfChanged(vlan_, Rules::numberText(device_.vlan));
    const auto detected = Rules::detectedVLAN(device_, shown_.detectedVLAN);
    detected_->setVisible(detected.has_value());
    detected_->setText(detected ? q(detected->text) : QString());
    detected_->setStyleSheet(detected && detected->red ? redStyle : secondaryColour);

    setChecked(snmp_, device_.snmp);
    setTextIfChanged(community_, device_.community);
    if (port_->value() != device_.snmpPort) {
        const QSignalBlocker quiet(port_);
        port_->setValue(device_.snmpPort);
    }
    if (extra_->toPlainText().toStdString() != device_.extraOIDs) {
        const QSignalBlocker quiet(extra_);
        extra_->setPlainText(q(device_.extraOIDs));
    }
    auto* snmpForm = formOf(community_);
    snmpForm->setRowVisible(community_, device_.snmp);
    snmpForm->setRowVisible(port_, Rules::showsPort(device_));
    snmpForm->setRowVisible(extraBlock_, Rules::showsExtraValues(device_));

    resultSection_->setVisible(testResult_.has_value());
    result_->setText(q(testResult_.value_or("")));

    testButton_->setEnabled(Rules::canTest(device_, testing_));
    progress_->setVisible(testing_);
    save_->setEnabled(Rules::canSave(device_));
}

void NetDeviceEditor::test() {
    if (!Rules::canTest(device_, testing_)) return;
    testing_ = true;
    refresh();
    // A late answer after the sheet closed has nothing to show.
    ServerTools::testNetDevice(device_, [self = QPointer<NetDeviceEditor>(this)](ServerTools::TestReply reply) {
        if (!self) return;
        self->testResult_ = std::move(reply.text);
        self->testing_ = false;
        self->refresh();
    });
}

}  // namespace qv
