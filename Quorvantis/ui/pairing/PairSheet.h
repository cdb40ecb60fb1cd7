#pragma once
// The sheet in which the user confirms pairing with one server or bridge: which device, at which
// address, under which Kennung, whether the device itself just confirmed it, where a link came
// from, which server connection it would replace, the six-digit code when no link carries one
// (typed or scanned), and the outcome. Opened for a listed device, for a scanned link, or for a
// link opened from another application (`openLink`). `done` is emitted by "Abbrechen"/"Fertig".
//
//   auto* sheet = PairSheet::openLink(PairingStore::Kind::server, "buehne.local", 8470, id, "123456", window);
//   QObject::connect(sheet, &PairSheet::done, [] { ... });
#include <QDialog>

#include <optional>

#include "Quorvantis/ui/pairing/PairSheetState.h"
#include "Quorvantis/ui/pairing/PairingActions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace qv {

class QRScanSheet;

class PairSheet : public QDialog {
    Q_OBJECT
public:
    PairSheet(PairSheetState state, PairingActions actions = PairingActions::standard(), QWidget* parent = nullptr);

    // Opens a sheet for a link that another application handed over (not scanned).
    static PairSheet* openLink(PairingStore::Kind kind, const std::string& host, int port, const std::string& id,
                               const std::string& code, QWidget* parent = nullptr);

    const PairSheetState& state() const { return state_; }
    std::optional<std::string> replaces() const;
    bool pairEnabled() const;
    // Every shown text, top to bottom (tests, snapshots).
    QStringList shownTexts() const;

    void pair();
    void typeCode(const QString& code);
    void setReplace(bool on);
    // A code found by the scanner inside this sheet.
    void scannedURL(const QString& url);

signals:
    void done();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void probe();
    void refresh();

    PairSheetState state_;
    PairingActions actions_;
    std::string probedAddress_;
    int probeRound_ = 0;
    bool shownOnce_ = false;

    QLabel* title_;
    QLabel* warning_;
    QLabel* deviceName_;
    QLabel* address_;
    QLabel* kennung_;
    QLabel* status_;
    QLabel* note_;
    QWidget* replaceBox_;
    QLabel* replaceLine_;
    QCheckBox* replaceSwitch_;
    QLabel* clientNote_;
    QWidget* codeRow_;
    QLineEdit* code_;
    QLabel* message_;
    QPushButton* cancel_;
    QPushButton* pair_;
    QProgressBar* busy_;
    QRScanSheet* scanSheet_ = nullptr;
};

}  // namespace qv
