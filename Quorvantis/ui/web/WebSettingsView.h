#pragma once
// The settings page "Web-App & Fernzugriff" (tab "Web-App"): the built-in web server and its status,
// Tailscale, the addresses of the web app with a QR code, LAN access, external address and port,
// the web PIN with viewing and operator data, the logout of all browsers, and Web Push with its
// devices, tests and the last channel results. Every change takes effect at once.
#include <QWidget>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace qv {

class WebSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit WebSettingsView(QWidget* parent = nullptr);
    ~WebSettingsView() override;

    // Re-reads the web server and the push state; also called on their change signals.
    void refresh();

private:
    QWidget* serverSection();
    QWidget* tailscaleSection();
    QWidget* addressSection();
    QWidget* loginSection();
    QWidget* pushSection();
    void fillTailscale();
    void fillAddresses();
    void fillPush();

    QCheckBox* enabled_ = nullptr;
    QVBoxLayout* statusLines_ = nullptr;
    QVBoxLayout* tailscaleLines_ = nullptr;
    QVBoxLayout* addressLines_ = nullptr;
    QLabel* qrImage_ = nullptr;
    QLabel* qrHint_ = nullptr;
    QCheckBox* allowLAN_ = nullptr;
    QLabel* lanHint_ = nullptr;
    QLineEdit* publicURL_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QPushButton* pinRemove_ = nullptr;
    QLabel* pinHint_ = nullptr;
    QLabel* shortPin_ = nullptr;
    QCheckBox* viewRequiresLogin_ = nullptr;
    QCheckBox* operatorsPublic_ = nullptr;
    QCheckBox* webPushOn_ = nullptr;
    QCheckBox* webPushWarnings_ = nullptr;
    QLabel* deviceCount_ = nullptr;
    QVBoxLayout* deviceLines_ = nullptr;
    QPushButton* testPush_ = nullptr;
    QPushButton* testAlarm_ = nullptr;
    QVBoxLayout* resultLines_ = nullptr;
    QLabel* httpsWarning_ = nullptr;
    bool refreshPosted_ = false;
};

}  // namespace qv
