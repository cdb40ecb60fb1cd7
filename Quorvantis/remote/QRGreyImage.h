#pragma once
// The grey images in which the pairing self-tests read QR symbols back: 8 × 8 pixels per module,
// a quiet zone of four modules on every side, 8-bit grey, white 255 and dark 0. The module in row
// r and column c covers the pixels from x = 32 + 8c, y = 32 + 8r (row 0 at the top).
//
//   auto image = QRGreyImage::fromModules(*QVQRCode::encode(link));
//   auto texts = QRGreyImage::read(image);   // the texts of every QR symbol found, as raw bytes
#include "core/qrcode/QVQRCode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct QRGreyImage {
    int side = 0;                       // width and height in pixels
    std::vector<std::uint8_t> pixels;   // side × side, rows top to bottom

    static constexpr int moduleSize = 8;
    static constexpr int quietModules = 4;

    static QRGreyImage fromModules(const QVQRCode::Modules& modules);
    // Rows of "0" and "1" ("1" is dark); none without rows or with rows of another length.
    static std::optional<QRGreyImage> fromRows(const std::vector<std::string>& rows);
    // The payloads of the QR symbols in the image, byte for byte as the symbols carry them.
    static std::vector<std::string> read(const QRGreyImage& image);
    // The QR payloads of any 8-bit grey picture (rows without padding, width × height bytes); `raw`
    // keeps the symbols' bytes, otherwise zbar converts them from the character set it guesses.
    static std::vector<std::string> readPixels(const std::uint8_t* pixels, int width, int height, bool raw);
};

}  // namespace qv
