#pragma once
// The form in which the user creates or changes one power meter: name, profile, connection kind,
// network or serial parameters, unit id, timeout, poll interval and auto-connect, with the
// connection test (one read of the L1-N voltage through the connection as entered) and the entry to
// the USB bridge set-up. It edits its own copy; only "Hinzufügen"/"Sichern" hands it to `onSave`.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Quorvantis/meters/Device.h"
#include "core/profiles/DeviceProfile.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace qv {

struct NetInterface;

class DeviceEditorView : public QDialog {
    Q_OBJECT
public:
    // Which bridge set-up is open: over the network at an address, or over USB.
    struct BridgeSheet {
        std::optional<std::string> networkAddress;  // none: USB
        std::string id() const { return networkAddress ? "net" + *networkAddress : "usb"; }
    };

    DeviceEditorView(Device device, bool isNew, std::function<void(const Device&)> onSave, QWidget* parent = nullptr);
    ~DeviceEditorView() override;

    const Device& device() const { return device_; }
    // Applies the chosen profile's defaults (the picker calls it on every change of profile).
    void applyProfileDefaults();
    void pickUSBPort();
    // Starts the connection test; the result row shows its outcome.
    void test();

    // The serial ports and network interfaces offered; replaceable for tests.
    std::function<std::vector<std::string>()> listPorts;
    std::function<std::vector<NetInterface>()> listInterfaces;
    // Opens the bridge set-up sheet; by default a notice that it is not available yet.
    std::function<void(const BridgeSheet&)> openBridgeSetup;

    // What the form shows, for checks.
    QLineEdit* nameField() const { return name_; }
    QComboBox* profilePicker() const { return profile_; }
    QComboBox* kindPicker() const { return kind_; }
    QLineEdit* hostField() const { return host_; }
    QComboBox* portPicker() const { return serial_; }
    QComboBox* adapterPicker() const { return adapter_; }
    QLabel* adapterHint() const { return hint_; }
    QLabel* profileFooter() const { return footer_; }
    QGroupBox* ethernetSection() const { return ethernet_; }
    QGroupBox* serialSection() const { return rs485_; }
    QGroupBox* bridgeSection() const { return bridge_; }
    QWidget* unitIDRow() const;
    QLabel* testResult() const { return result_; }
    bool testing() const { return testing_; }
    std::optional<bool> testOK() const;
    QPushButton* testButton() const { return testButton_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* bridgeNetworkButton() const { return bridgeNetwork_; }
    QDoubleSpinBox* timeoutField() const { return timeout_; }
    QSpinBox* unitIDField() const { return unitID_; }
    QComboBox* intervalPicker() const { return interval_; }
    QLabel* timeoutMessage() const { return timeoutProblem_; }

private:
    void build();
    void refresh();
    void fillProfiles();
    void fillPorts();
    void fillAdapters();
    void clearTestResult();
    void revealTestResult();  // scrolls the freshly shown result into view

    Device device_;
    bool isNew_;
    std::function<void(const Device&)> onSave_;
    std::vector<DeviceProfile> profiles_;
    std::vector<std::string> ports_;
    std::optional<std::string> testText_;
    bool testOK_ = false;
    bool testing_ = false;
    bool filling_ = false;  // while the pickers are refilled, their signals change nothing

    QLineEdit* name_ = nullptr;
    QComboBox* profile_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* footer_ = nullptr;
    QGroupBox* ethernet_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QComboBox* adapter_ = nullptr;
    QLabel* hint_ = nullptr;
    QGroupBox* bridge_ = nullptr;
    QPushButton* bridgeUSB_ = nullptr;
    QPushButton* bridgeNetwork_ = nullptr;
    QGroupBox* rs485_ = nullptr;
    QComboBox* serial_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QGroupBox* demo_ = nullptr;
    QWidget* unitRow_ = nullptr;
    QSpinBox* unitID_ = nullptr;
    QWidget* timeoutRow_ = nullptr;
    QDoubleSpinBox* timeout_ = nullptr;
    QLabel* timeoutProblem_ = nullptr;  // below the time-out while it cannot be saved
    QCheckBox* autoConnect_ = nullptr;
    QComboBox* interval_ = nullptr;
    QGroupBox* resultSection_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace qv
