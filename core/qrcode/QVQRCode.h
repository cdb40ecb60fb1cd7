#pragma once
// The QR Code symbols of pairing links (ISO/IEC 18004, Model 2): one byte-mode segment of the text's
// UTF-8 bytes, error-correction level M, versions 1 to 10, the mask with the lowest penalty.
//
//   auto modules = QVQRCode::encode("quorvantis://koppeln?host=…");   // none: more than 213 bytes
//   auto lines = QVQRCode::rows(link);   // {"1111111010…", …} for the web page, which adds the quiet zone
//
// Stateless; the tables are built once per process and shared by every thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class QVQRCode {
public:
    QVQRCode() = delete;

    using Modules = std::vector<std::vector<bool>>;  // rows top to bottom, true = dark, no quiet zone

    static constexpr int largestVersion = 10;

    static std::optional<Modules> encode(std::string_view text);
    static std::optional<std::vector<std::string>> rows(std::string_view text);

    // The pieces that readers check against the standard's tables.
    static std::uint16_t formatBits(int mask);            // level M, 15 bits after the XOR mask
    static std::uint32_t versionBits(int version);        // 18 bits, versions 7 to 10
    static std::optional<int> versionFor(std::size_t byteCount);
    static int penalty(const Modules& modules);
};

}  // namespace qv
