#include "Quorvantis/remote/PairQRSelfTest.h"

#include "Quorvantis/remote/QRGreyImage.h"
#include "core/identity/QVPairLink.h"
#include "platform/SelfTestPrinter.h"

#include <vector>

namespace qv {
namespace {

constexpr const char* pairQRServerHost = "quorvantis-pi.local";
constexpr const char* pairQRDevice = "ad5ff2814e3f09b5b35ebd300fd617d6";
constexpr const char* pairQRCode = "907135";

std::string pairQRRepeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The QR read-back texts in their order: short, link, long, umlauts, digits, generated printables.
std::vector<std::string> pairQRTexts(const std::string& link) {
    std::vector<std::string> texts{"A", "Quorvantis", link, std::string(120, 'x'), pairQRRepeated("äöü-ß", 20),
                                   pairQRRepeated("0123456789", 21)};
    for (int length = 20; length <= 100; length += 20) {
        std::string text;
        for (int k = 0; k < length; ++k) text += static_cast<char>(33 + k % 90);
        texts.push_back(std::move(text));
    }
    return texts;
}

bool pairQRReadBack(SelfTestPrinter& printer, const std::string& link) {
    for (const auto& text : pairQRTexts(link)) {
        const auto modules = QVQRCode::encode(text);
        if (!modules) {
            printer.fail("QR für " + std::to_string(text.size()) + " Byte erzeugt");
            return false;
        }
        const auto s = modules->size();
        const auto read = PairQRSelfTest::decode(*modules);
        std::string line = "QR Version " + std::to_string((s - 17) / 4) + " (" + std::to_string(s) + "×" +
                           std::to_string(s) + ", " + std::to_string(text.size()) + " Byte) gelesen";
        if (read != text) {
            printer.fail(line + ": „" + read.value_or("nichts") + "“");
            return false;
        }
        printer.ok(line);
    }
    return true;
}

}  // namespace

std::optional<std::string> PairQRSelfTest::decode(const QVQRCode::Modules& modules) {
    const auto texts = QRGreyImage::read(QRGreyImage::fromModules(modules));
    if (texts.empty()) return std::nullopt;
    return texts.front();
}

bool PairQRSelfTest::run() {
    SelfTestPrinter printer;
    const std::string link = QVPairLink::make(pairQRServerHost, 8470, pairQRDevice, pairQRCode, "server");
    const std::string expected = std::string("quorvantis://koppeln?host=") + pairQRServerHost + "&port=8470&id=" +
                                 pairQRDevice + "&fp=ad5ff281&code=907135&kind=server";
    printer.check(link == expected, "Kopplungslink: " + link);
    const std::string kennung = QVPairLink::kennung(pairQRDevice);
    printer.check(kennung == "ad5f-f281", "Kennung für Menschen: " + kennung);
    pairQRReadBack(printer, link);
    printer.check(!QVQRCode::encode(std::string(214, 'x')), "über 213 Byte: kein QR (Version 10 ist die größte)");
    const auto rows = QVQRCode::rows(link);
    printer.check(rows && !rows->empty() && rows->front().find_first_not_of("01") == std::string::npos,
                  "Zeilen als 0/1 für die Web-Seite");
    return printer.verdict();
}

}  // namespace qv
