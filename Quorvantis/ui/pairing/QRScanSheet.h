#pragma once
// The sheet that shows the camera picture while the QR scanner looks for a pairing link: title,
// instructions, the picture, a camera choice when there are several, the warning line and
// "Abbrechen". The scanner starts when the sheet is shown and stops when it is hidden; the owner
// closes the sheet (from `found` or `cancelled`).
//
//   auto* sheet = new QRScanSheet(parent);
//   connect(sheet, &QRScanSheet::found, ...);   // the pairing link's address, unparsed
#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;

namespace qv {

class QRScanner;

// The live picture of the scanner's camera (black without one), filling its area.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QRScanner& scanner, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRScanner& scanner_;
    QImage frame_;
};

class QRScanSheet : public QDialog {
    Q_OBJECT
public:
    explicit QRScanSheet(QWidget* parent = nullptr);

    QRScanner& scanner() { return *scanner_; }
    // "Abbrechen" and Escape: stops the scanner, then `cancelled`.
    void reject() override;
    QString messageText() const;

signals:
    void found(const QString& url);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    QRScanner* scanner_;
    QLabel* viewfinder_;
    QComboBox* cameraPicker_;
    QLabel* message_;
};

}  // namespace qv
