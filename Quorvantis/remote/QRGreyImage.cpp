#include "Quorvantis/remote/QRGreyImage.h"

#include <zbar.h>

namespace qv {

QRGreyImage QRGreyImage::fromModules(const QVQRCode::Modules& modules) {
    const int n = static_cast<int>(modules.size());
    QRGreyImage image;
    image.side = (n + 2 * quietModules) * moduleSize;
    image.pixels.assign(static_cast<std::size_t>(image.side) * static_cast<std::size_t>(image.side), 255);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n && c < static_cast<int>(modules[static_cast<std::size_t>(r)].size()); ++c) {
            if (!modules[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
            const int top = (quietModules + r) * moduleSize, left = (quietModules + c) * moduleSize;
            for (int y = top; y < top + moduleSize; ++y)
                for (int x = left; x < left + moduleSize; ++x)
                    image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.side) + static_cast<std::size_t>(x)] = 0;
        }
    return image;
}

std::optional<QRGreyImage> QRGreyImage::fromRows(const std::vector<std::string>& rows) {
    if (rows.empty()) return std::nullopt;
    QVQRCode::Modules modules;
    for (const auto& row : rows) {
        if (row.size() != rows.size()) return std::nullopt;
        std::vector<bool> line;
        for (const char c : row) line.push_back(c == '1');
        modules.push_back(std::move(line));
    }
    return fromModules(modules);
}

std::vector<std::string> QRGreyImage::read(const QRGreyImage& image) {
    if (image.side <= 0 || image.pixels.size() != static_cast<std::size_t>(image.side) * static_cast<std::size_t>(image.side))
        return {};
    // The bytes as the symbol holds them, not re-encoded from a guessed character set.
    return readPixels(image.pixels.data(), image.side, image.side, true);
}

std::vector<std::string> QRGreyImage::readPixels(const std::uint8_t* pixels, int width, int height, bool raw) {
    using namespace zbar;  // its C interface lives in this namespace when included from C++
    std::vector<std::string> texts;
    if (width <= 0 || height <= 0) return texts;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    if (raw) zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(zimage, pixels, static_cast<unsigned long>(width) * static_cast<unsigned long>(height), nullptr);
    if (zbar_scan_image(scanner, zimage) > 0)
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(zimage); symbol; symbol = zbar_symbol_next(symbol))
            if (zbar_symbol_get_type(symbol) == ZBAR_QRCODE && zbar_symbol_get_data(symbol))
                texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

}  // namespace qv
