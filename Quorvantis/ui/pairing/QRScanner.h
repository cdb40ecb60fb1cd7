#pragma once
// The camera scanner that looks for a pairing link: chooses a camera (Qt Multimedia), examines at
// most five frames a second with zbar on a serial queue of its own, and hands the first pairing
// link it sees to `onFound`. Frames are examined in memory and never stored. Other QR codes set a
// warning once per distinct code. Published fields change on the GUI thread only; `changed`
// follows each change.
//
//   QRScanner scanner;
//   scanner.onFound = [](QString url) { ... };
//   scanner.start();                             // "Keine Kamera gefunden – …" without a camera
//
// `decode` reads QR codes from any image (tests, the pairing self-tests).
#include <QCameraDevice>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace qv {

class SerialQueue;

class QRScanner : public QObject {
    Q_OBJECT
public:
    explicit QRScanner(QObject* parent = nullptr);
    ~QRScanner() override;

    static constexpr const char* noCameraText =
        "Keine Kamera gefunden – eine Kamera (z. B. USB-Webcam) an diesen Rechner anschließen";
    static constexpr const char* foreignCodeText =
        "Kein Quorvantis-Kopplungscode – den QR-Code aus dem Geräte-Konto (Kopplung) zeigen";
    static QString cannotOpenText(const QString& cameraName);
    static constexpr std::chrono::milliseconds frameInterval{200};

    // Published state.
    QList<QCameraDevice> cameras;
    std::optional<QByteArray> cameraID;
    std::optional<QString> message;
    bool running = false;
    std::function<void(const QString& url)> onFound;
    // The frames the camera delivers, for the preview.
    QVideoSink* sink() const { return sink_; }

    // There is no camera permission to ask for here: starts at once.
    void start();
    // Lists the cameras, chooses one and (re)starts the capture with it.
    void begin();
    void stop();

    // The QR payloads of an image, in the order zbar reports them; empty when there are none.
    static std::vector<std::string> decode(const QImage& image);
    // The first payload that is a pairing link, trimmed, in its own case.
    static std::optional<std::string> accept(const std::vector<std::string>& payloads);
    // Which camera to use: the one named by `wanted`, else the system's default, else the first.
    static int chooseCamera(const std::vector<QByteArray>& ids, const std::optional<QByteArray>& wanted,
                            const std::optional<QByteArray>& systemDefault);

    // One examined frame's payloads (public for tests; normally called from the frame queue's
    // result): accepts a link, or warns once per distinct foreign first payload.
    void examined(const std::vector<std::string>& payloads);
    // Whether a frame arriving at `now` is examined (at most one per frame interval; none after a find).
    bool takeFrame(std::chrono::steady_clock::time_point now);

signals:
    void changed();

private:
    void frameArrived(const QVideoFrame& frame);
    void publish() { emit changed(); }

    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    QVideoSink* sink_;
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<bool> decoding_;  // a frame is on the queue: later frames are dropped meanwhile
    bool found_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastCheck_;
    std::optional<std::string> lastOther_;
};

}  // namespace qv
