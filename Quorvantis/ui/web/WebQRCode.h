#pragma once
// The QR code of a text (ISO/IEC 18004, error correction M, smallest version; libqrencode) as an
// image with 8 by 8 pixels per module, or a null image when the text fits no version.
//
//   QImage code = webQRCode("https://buehne.tail1234.ts.net");
#include <QImage>
#include <string>

namespace qv {

QImage webQRCode(const std::string& text);

}  // namespace qv
