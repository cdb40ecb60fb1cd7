#include "Quorvantis/ui/web/WebQRCode.h"

#include <qrencode.h>

namespace qv {

QImage webQRCode(const std::string& text) {
    // 8-bit mode takes the UTF-8 bytes as they are.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                     0, QR_ECLEVEL_M);
    if (!code) return {};
    constexpr int scale = 8;
    const int width = code->width;
    QImage image(width * scale, width * scale, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 0x01)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) image.setPixel(x * scale + dx, y * scale + dy, 1);
    QRcode_free(code);
    return image;
}

}  // namespace qv
