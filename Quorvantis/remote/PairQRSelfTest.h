#pragma once
// "--selftest-koppeln": pairing links and their QR symbols, read back by a QR reader from the
// grey images the symbols are drawn into. One line per check, then "ALLES OK" or "FEHLER".
#include "core/qrcode/QVQRCode.h"

#include <optional>
#include <string>

namespace qv {

class PairQRSelfTest {
public:
    PairQRSelfTest() = delete;

    static bool run();
    // The text of the first QR symbol read from the matrix drawn as a grey image, or none.
    static std::optional<std::string> decode(const QVQRCode::Modules& modules);
};

}  // namespace qv
