#include "Quorvantis/ui/shell/BuiltUIOptions.h"

#include <QImage>

#include <cstring>

#include "Quorvantis/selftests/I22SelfTest.h"
#include "Quorvantis/pairing/NearbyDevices.h"
#include "Quorvantis/remote/QRGreyImage.h"
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/ui/pairing/QRScanner.h"

namespace qv::CommandLineOptions {

namespace {

// The grey image as the camera's frames reach the scanner: a QImage, read by the scanner's decoder.
std::vector<std::string> decodeGreyWithScanner(const QRGreyImage& image) {
    QImage frame(image.side, image.side, QImage::Format_Grayscale8);
    for (int y = 0; y < image.side; ++y)
        std::memcpy(frame.scanLine(y), image.pixels.data() + static_cast<std::size_t>(y) * image.side, image.side);
    return QRScanner::decode(frame);
}

}  // namespace

void registerBuiltUIOptions() {
    registerOperation("--selftest-i22", ExitRule::verdict, [](const Args&) {
        const I22SelfTest::Tools tools{
            decodeGreyWithScanner,
            [](const std::string& payload) { return QRScanner::accept({payload}); },
            NearbyDevices::output,
        };
        return I22SelfTest::run(tools) ? 1 : 0;
    });
}

}  // namespace qv::CommandLineOptions
