#pragma once
// "Geräte in der Nähe" in the server settings: what the nearby-device search finds, each with a
// "Koppeln …" button (or why not), plus "QR-Code scannen …" and "Neu suchen". The search runs
// while the section is on screen. Pairing opens the pair sheet; a scanned code goes through the
// link parser first and opens the pair sheet for that link. Only one sheet is open at a time.
//
//   auto* section = new NearbyDevicesSection;          // the program's pairing operations
//   settingsPage->layout()->addWidget(section);
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Quorvantis/remote/NearbyDevice.h"
#include "Quorvantis/ui/pairing/PairingActions.h"

class QDialog;
class QLabel;
class QVBoxLayout;

namespace qv {

class NearbyDevices;

class NearbyDevicesSection : public QWidget {
    Q_OBJECT
public:
    explicit NearbyDevicesSection(PairingActions actions = PairingActions::standard(), QWidget* parent = nullptr);
    ~NearbyDevicesSection() override;

    // The search, created when first needed (tests adjust its addresses before showing the section).
    NearbyDevices& nearby();

    // "p" + device id, "l" + link id + code, "s" for the scanner; empty when no sheet is open.
    const std::string& sheetID() const { return sheetID_; }
    QDialog* sheet() const { return sheet_; }
    std::optional<std::string> scanError() const { return scanError_; }

    // Rules of a device row.
    static std::string detailLine(const NearbyDevice& device);
    enum class RowEnd { paired, pairButton, needsUpdate };
    static RowEnd rowEnd(const NearbyDevice& device);
    static constexpr const char* footerText =
        "Gefunden über Bonjour, per Kabel direkt (169.254.255.1/.2) und über Tailscale. Koppeln mit dem Code aus dem "
        "Geräte-Konto des Geräts („Kopplungscode erzeugen“), mit „QR-Code scannen …“ oder dort am Rechner mit „Mit "
        "Quorvantis koppeln“.";

    void openPair(const NearbyDevice& device);
    void openScanner();
    // What the scanner found: a usable link opens the pair sheet, anything else the footer's warning.
    void scannedURL(const QString& url);
    void searchAgain();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void openSheet(QDialog* sheet, std::string id);
    void closeSheet();
    void pairDone();

    PairingActions actions_;
    std::unique_ptr<NearbyDevices> nearby_;
    std::string sheetID_;
    QDialog* sheet_ = nullptr;
    std::optional<std::string> scanError_;
    QVBoxLayout* rows_;
    QLabel* scanErrorLabel_;
};

}  // namespace qv
