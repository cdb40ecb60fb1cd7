#pragma once
// The sheet in which the user adds one network device to the watch list or changes one. It edits
// its own copy of the record; "Hinzufügen"/"Sichern" (Return) hands the copy to `save` and closes,
// "Abbrechen" (Escape) drops it. Beside the fields it shows what is known of the device (template,
// reported name, adapter, automatic parent, detected VLAN) and offers a connection test (ping and
// one SNMP reading). It writes nothing to the monitor itself.
//
//   NetDeviceEditor editor(net, device, /*isNew*/ false, [&](const NetDevice& d) { net.upsert(d); });
//   editor.exec();
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetDeviceEditorFacts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qv {

class NetworkMonitor;

class NetDeviceEditor : public QDialog {
    Q_OBJECT
public:
    NetDeviceEditor(NetworkMonitor& net, NetDevice device, bool isNew, std::function<void(const NetDevice&)> save,
                    QWidget* parent = nullptr);
    ~NetDeviceEditor() override;

    // The working copy.
    const NetDevice& device() const { return device_; }
    bool testing() const { return testing_; }
    const std::optional<std::string>& testResult() const { return testResult_; }
    // Starts the connection test with the copy as it stands.
    void test();

    // What the form shows beside its fields; by default read from the monitor and its health
    // engine at every drawing (replaceable for tests).
    std::function<NetDeviceEditorFacts(const NetDevice&)> facts;

    // The controls, for checks.
    QComboBox* templatePicker() const { return template_; }
    QLabel* templateSummary() const { return summary_; }
    QLineEdit* nameField() const { return name_; }
    QCheckBox* nameFromDeviceSwitch() const { return nameFromDevice_; }
    QLabel* reportedNameLine() const { return reported_; }
    QLineEdit* ipField() const { return ip_; }
    QComboBox* rolePicker() const { return role_; }
    QComboBox* maRolePicker() const { return maRole_; }
    QCheckBox* monitoredSwitch() const { return monitored_; }
    QCheckBox* alarmSwitch() const { return alarm_; }
    QLineEdit* notesField() const { return notes_; }
    QLabel* networkFooter() const { return networkFooter_; }
    QComboBox* parentPicker() const { return parent_; }
    QLineEdit* vlanField() const { return vlan_; }
    QLabel* detectedVLANLabel() const { return detected_; }
    QCheckBox* snmpSwitch() const { return snmp_; }
    QLineEdit* communityField() const { return community_; }
    QSpinBox* portField() const { return port_; }
    QWidget* extraValuesBlock() const { return extraBlock_; }
    QPlainTextEdit* extraValuesEditor() const { return extra_; }
    QGroupBox* resultSection() const { return resultSection_; }
    QLabel* resultLabel() const { return result_; }
    QPushButton* testButton() const { return testButton_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    // Whether the row of a control is shown (the form hides a row with its label).
    bool rowShown(QWidget* control) const;

    // Redraws the form from the copy and the facts.
    void refresh();

private:
    void build();
    void connectControls();
    // Takes a change of the copy, runs the change rules and redraws.
    void change(const std::function<void(NetDevice&)>& edit, bool nameTyped = false);

    NetworkMonitor& net_;
    NetDevice device_;
    bool isNew_;
    std::function<void(const NetDevice&)> onSave_;
    std::optional<std::string> testResult_;
    bool testing_ = false;
    int observer_ = 0;
    NetDeviceEditorFacts shown_;

    QComboBox* template_ = nullptr;
    QLabel* summary_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* nameFromDevice_ = nullptr;
    QLabel* reported_ = nullptr;
    QLineEdit* ip_ = nullptr;
    QComboBox* role_ = nullptr;
    QComboBox* maRole_ = nullptr;
    QCheckBox* monitored_ = nullptr;
    QCheckBox* alarm_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QLabel* networkFooter_ = nullptr;
    QComboBox* parent_ = nullptr;
    QLineEdit* vlan_ = nullptr;
    QLabel* detected_ = nullptr;
    QCheckBox* snmp_ = nullptr;
    QLineEdit* community_ = nullptr;
    QSpinBox* port_ = nullptr;
    QWidget* extraBlock_ = nullptr;
    QPlainTextEdit* extra_ = nullptr;
    QGroupBox* resultSection_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace qv
