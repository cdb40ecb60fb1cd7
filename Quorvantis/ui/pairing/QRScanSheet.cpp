#include "Quorvantis/ui/pairing/QRScanSheet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstddef>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/pairing/QRScanner.h"

namespace qv {

CameraPreview::CameraPreview(QRScanner& scanner, QWidget* parent) : QWidget(parent), scanner_(scanner) {
    setFixedSize(420, 300);
    connect(scanner.sink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        update();
    });
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setClipPath(shape);
    painter.fillRect(rect(), Qt::black);
    if (!frame_.isNull() && scanner_.running) {
        // Aspect fill: the picture covers the area, its overhang is cut off.
        const QSize scaled = frame_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawImage(target, frame_);
    }
    painter.setClipping(false);
    QColor outline = palette().color(QPalette::PlaceholderText);
    outline.setAlphaF(0.4);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

QRScanSheet::QRScanSheet(QWidget* parent)
    : QDialog(parent), scanner_(new QRScanner(this)), viewfinder_(new QLabel), cameraPicker_(new QComboBox),
      message_(new QLabel) {
    setWindowTitle(QStringLiteral("QR-Code scannen"));
    setModal(true);
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("QR-Code scannen"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* hint = new QLabel(QStringLiteral(
        "Den QR-Code aus dem Geräte-Konto (Kopplung → „Kopplungscode erzeugen“) vor die Kamera halten – etwa auf einem "
        "Handy oder Tablet. Bilder werden nicht gespeichert."));
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);

    auto* preview = new CameraPreview(*scanner_);
    auto* over = new QVBoxLayout(preview);
    viewfinder_->setAlignment(Qt::AlignCenter);
    viewfinder_->setText(QStringLiteral("\u2317"));  // stands in for "qrcode.viewfinder"
    setSymbol(viewfinder_, "qrcode.viewfinder");
    QFont big = viewfinder_->font();
    big.setPixelSize(60);
    viewfinder_->setFont(big);
    viewfinder_->setStyleSheet(QStringLiteral("color: gray;"));
    over->addWidget(viewfinder_);
    column->addWidget(preview);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("Kamera")));
    pickerRow->addWidget(cameraPicker_, 1);
    auto* pickerBox = new QWidget;
    pickerBox->setLayout(pickerRow);
    pickerBox->setObjectName(QStringLiteral("cameraRow"));
    column->addWidget(pickerBox);
    connect(cameraPicker_, &QComboBox::activated, this, [this](int index) {
        const QByteArray id = cameraPicker_->itemData(index).toByteArray();
        if (scanner_->cameraID == id) return;
        scanner_->cameraID = id;
        scanner_->begin();
    });

    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #d97706;"));
    setSymbol(message_, "exclamationmark.triangle");
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, &QRScanSheet::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(scanner_, &QRScanner::changed, this, &QRScanSheet::refresh);
    scanner_->onFound = [this](const QString& url) { emit found(url); };
    refresh();
}

QString QRScanSheet::messageText() const { return message_->isHidden() ? QString() : message_->text(); }

void QRScanSheet::refresh() {
    viewfinder_->setVisible(!scanner_->running);
    cameraPicker_->parentWidget()->setVisible(scanner_->cameras.size() >= 2);
    // Every code the camera sees redraws the sheet: the picker is only refilled when the cameras
    // changed, and its open list is left alone.
    bool sameCameras = cameraPicker_->count() == static_cast<int>(scanner_->cameras.size());
    for (int i = 0; sameCameras && i < cameraPicker_->count(); ++i) {
        const auto& camera = scanner_->cameras[static_cast<std::size_t>(i)];
        sameCameras = cameraPicker_->itemData(i).toByteArray() == camera.id() &&
                      cameraPicker_->itemText(i) == camera.description();
    }
    if (!sameCameras) {
        cameraPicker_->clear();
        for (const auto& camera : scanner_->cameras) cameraPicker_->addItem(camera.description(), camera.id());
    }
    if (!sameCameras || !cameraPicker_->view()->isVisible())
        for (int i = 0; i < cameraPicker_->count(); ++i)
            if (scanner_->cameraID == cameraPicker_->itemData(i).toByteArray()) cameraPicker_->setCurrentIndex(i);
    message_->setVisible(scanner_->message.has_value());
    if (scanner_->message) message_->setText(QStringLiteral("\u25B2 ") + *scanner_->message);
}

void QRScanSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    scanner_->start();
}

void QRScanSheet::hideEvent(QHideEvent* event) {
    scanner_->stop();
    QDialog::hideEvent(event);
}

void QRScanSheet::reject() {
    scanner_->stop();
    emit cancelled();
    QDialog::reject();
}

}  // namespace qv
