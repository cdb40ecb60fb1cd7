// The pairing-link suite with the scanner and runner it is given: every line passes with tools
// that behave, and a runner or accept rule that misbehaves fails exactly its own check.
#include "Quorvantis/selftests/I22SelfTest.h"
#include "Quorvantis/remote/QRGreyImage.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace qv {
namespace {

std::optional<std::string> acceptPairingLink(const std::string& payload) {
    const auto first = payload.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const std::string trimmed = payload.substr(first, payload.find_last_not_of(" \t\r\n") - first + 1);
    std::string lower = trimmed;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("quorvantis://koppeln?", 0) != 0) return std::nullopt;
    return trimmed;
}

I22SelfTest::Tools wellBehaved() {
    return {QRGreyImage::read, acceptPairingLink,
            [](const std::string& path, const std::vector<std::string>& args, double) -> std::optional<std::string> {
                if (path == "/bin/sh") return std::string(300000, 'x');
                return std::nullopt;  // the sleeper is stopped at its time-out
            }};
}

std::pair<bool, std::string> runCaptured(const I22SelfTest::Tools& tools) {
    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    const bool passed = I22SelfTest::run(tools);
    std::cout.rdbuf(old);
    return {passed, out.str()};
}

TEST(I22SelfTest, PassesEveryCheckWithToolsThatBehave) {
    const auto [passed, out] = runCaptured(wellBehaved());
    EXPECT_TRUE(passed) << out;
    EXPECT_EQ(out.find("FEHL "), std::string::npos) << out;
    for (const char* line : {"OK   Link abgelehnt: Adresse mit @\n", "OK   Kennung für Menschen „0123-4567“\n",
                             "OK   Ziel: mehrdeutig bzw. zu kurz wird gemeldet\n",
                             "OK   QR-Code aus dem Geräte-Konto per Vision gelesen: genau der Kopplungslink "
                             "(quorvantis://koppeln?host=192.168.0.20&p …)\n",
                             "OK   anderer QR-Code (WLAN, Webseite) wird nicht übernommen\n",
                             "OK   Programmausgabe 300 KB ganz gelesen (300000 Byte) – blockiert nicht am Pipe-Puffer\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_EQ(out.find("ALLES OK"), std::string::npos) << "no summary line";
}

TEST(I22SelfTest, MisbehavingToolsFailTheirOwnChecks) {
    auto tools = wellBehaved();
    tools.accept = [](const std::string& payload) -> std::optional<std::string> { return payload; };
    tools.output = [](const std::string&, const std::vector<std::string>&, double) -> std::optional<std::string> {
        return std::string(65536, 'x');  // what a runner gets that waits for the end before reading
    };
    const auto [passed, out] = runCaptured(tools);
    EXPECT_FALSE(passed);
    EXPECT_NE(out.find("FEHL anderer QR-Code (WLAN, Webseite) wird nicht übernommen\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FEHL Programmausgabe 300 KB ganz gelesen (65536 Byte)"), std::string::npos) << out;
    EXPECT_NE(out.find("FEHL Programm über der Frist: abgebrochen, leer\n"), std::string::npos) << out;
    EXPECT_NE(out.find("OK   gescannter Link geht durch dieselbe Prüfung"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv
