#include "Quorvantis/ui/pairing/QRScanner.h"

#include <QCamera>
#include <QCoreApplication>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "Quorvantis/remote/QRGreyImage.h"
#include "platform/SerialQueue.h"

namespace qv {

namespace {

std::string qrScanTrim(const std::string& text) {
    const char* space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

QRScanner::QRScanner(QObject* parent)
    : QObject(parent), sink_(new QVideoSink(this)), queue_(std::make_unique<SerialQueue>("quorvantis.qrscan")),
      decoding_(std::make_shared<bool>(false)) {
    connect(sink_, &QVideoSink::videoFrameChanged, this, &QRScanner::frameArrived);
}

QRScanner::~QRScanner() {
    if (camera_) camera_->stop();
    queue_.reset();  // waits for a frame under way
}

QString QRScanner::cannotOpenText(const QString& cameraName) {
    return QStringLiteral("Kamera „") + cameraName + QStringLiteral("“ lässt sich nicht öffnen");
}

void QRScanner::start() { begin(); }

int QRScanner::chooseCamera(const std::vector<QByteArray>& ids, const std::optional<QByteArray>& wanted,
                            const std::optional<QByteArray>& systemDefault) {
    for (const auto& choice : {wanted, systemDefault})
        if (choice)
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == *choice) return static_cast<int>(i);
    return ids.empty() ? -1 : 0;
}

void QRScanner::begin() {
    cameras = QMediaDevices::videoInputs();
    std::vector<QByteArray> ids;
    for (const auto& camera : cameras) ids.push_back(camera.id());
    const auto fallback = QMediaDevices::defaultVideoInput();
    const int chosen = chooseCamera(ids, cameraID, fallback.isNull() ? std::nullopt : std::optional(fallback.id()));
    if (chosen < 0) {
        message = QString::fromUtf8(noCameraText);
        publish();
        return;
    }
    const QCameraDevice device = cameras[chosen];
    cameraID = device.id();
    message.reset();
    running = true;
    found_ = false;
    lastOther_.reset();
    lastCheck_.reset();

    if (camera_) camera_->stop();
    // The capture session is made with the first camera: without one no media pipeline is built.
    if (!session_) {
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setVideoSink(sink_);
    }
    camera_ = std::make_unique<QCamera>(device);
    const QPointer<QRScanner> self(this);
    connect(camera_.get(), &QCamera::errorOccurred, this, [self, name = device.description()](QCamera::Error error, const QString&) {
        if (!self || error == QCamera::NoError) return;
        self->running = false;
        self->message = cannotOpenText(name);
        self->publish();
    });
    session_->setCamera(camera_.get());
    camera_->start();
    publish();
}

void QRScanner::stop() {
    running = false;
    if (camera_) camera_->stop();
    publish();
}

bool QRScanner::takeFrame(std::chrono::steady_clock::time_point now) {
    if (found_) return false;
    if (lastCheck_ && now - *lastCheck_ < frameInterval) return false;
    lastCheck_ = now;
    return true;
}

void QRScanner::frameArrived(const QVideoFrame& frame) {
    if (!running || *decoding_ || !frame.isValid()) return;
    if (!takeFrame(std::chrono::steady_clock::now())) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    *decoding_ = true;
    const QPointer<QRScanner> self(this);
    auto busy = decoding_;
    queue_->async([self, busy, image = std::move(image)] {
        auto payloads = decode(image);
        QMetaObject::invokeMethod(
            qApp, [self, busy, payloads = std::move(payloads)] {
                *busy = false;
                if (self && self->running) self->examined(payloads);
            },
            Qt::QueuedConnection);
    });
}

void QRScanner::examined(const std::vector<std::string>& payloads) {
    if (found_ || payloads.empty()) return;
    if (const auto url = accept(payloads)) {
        found_ = true;
        running = false;
        if (camera_) camera_->stop();
        publish();
        if (onFound) onFound(QString::fromStdString(*url));
        return;
    }
    if (lastOther_ == payloads.front()) return;
    lastOther_ = payloads.front();
    message = QString::fromUtf8(foreignCodeText);
    publish();
}

std::optional<std::string> QRScanner::accept(const std::vector<std::string>& payloads) {
    static const std::string prefix = "quorvantis://koppeln?";
    for (const auto& payload : payloads) {
        const std::string text = qrScanTrim(payload);
        if (text.size() < prefix.size()) continue;
        std::string head = text.substr(0, prefix.size());
        for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head != prefix) continue;
        if (!QUrl(QString::fromStdString(text), QUrl::StrictMode).isValid()) continue;
        return text;
    }
    return std::nullopt;
}

std::vector<std::string> QRScanner::decode(const QImage& image) {
    if (image.isNull()) return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // zbar wants the rows without padding.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(grey.constScanLine(y), width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);

    return QRGreyImage::readPixels(pixels.data(), width, height, false);
}

}  // namespace qv
