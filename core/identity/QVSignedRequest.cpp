#include "core/identity/QVSignedRequest.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "platform/Base64.h"

#include <algorithm>
#include <cctype>

namespace qv {

std::string QVSignedRequest::canonical(std::string_view method, std::string_view pathAndQuery, std::string_view time,
                                       std::string_view nonce, std::span<const std::uint8_t> body,
                                       const std::optional<std::string>& bearer) {
    std::string text(method);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    text.reserve(text.size() + pathAndQuery.size() + time.size() + nonce.size() + 133);
    text += '\n';
    text += pathAndQuery;
    text += '\n';
    text += time;
    text += '\n';
    text += nonce;
    text += '\n';
    text += sha256HexOf(body);
    text += '\n';
    if (bearer && !bearer->empty()) text += sha256HexOf(textBytes(*bearer));
    return text;
}

std::string QVSignedRequest::timeText(Clock::WallTime now) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::string QVSignedRequest::newNonce() { return hexText(secureRandomBytes(16)); }

std::optional<QVSignedRequest::Headers> QVSignedRequest::headers(std::string_view method, std::string_view pathAndQuery,
                                                                 std::span<const std::uint8_t> body,
                                                                 const std::optional<std::string>& bearer,
                                                                 std::span<const std::uint8_t> privateKey,
                                                                 Clock::WallTime now, const std::optional<std::string>& nonce) {
    auto publicKey = Ed25519::publicKey(privateKey);
    if (!publicKey) return std::nullopt;
    const std::string time = timeText(now);
    const std::string nonceText = nonce ? *nonce : newNonce();
    auto signature = Ed25519::sign(privateKey, textBytes(canonical(method, pathAndQuery, time, nonceText, body, bearer)));
    if (!signature) return std::nullopt;
    return Headers{{timeHeader, time},
                   {nonceHeader, nonceText},
                   {sigHeader, base64URLText(*signature)},
                   {deviceHeader, QVDevice::id(*publicKey)},
                   {keyHeader, base64Encode(*publicKey)}};
}

std::optional<std::string> QVSignedRequest::bearer(const Headers& headers) {
    auto found = headers.find("authorization");
    if (found == headers.end()) return std::nullopt;
    constexpr std::string_view prefix = "Bearer ";
    if (found->second.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string_view rest = std::string_view(found->second).substr(prefix.size());
    const auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    rest = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
    return std::string(rest);
}

std::optional<std::string> QVSignedRequest::deniedText(std::string_view code) {
    if (code == "pairing") return "Der Server hat das abgelehnt: Die Kopplung gehört zu einem anderen Gerät – neu koppeln.";
    if (code == "signature") return "Der Server hat das abgelehnt: Unterschrift ungültig – neu koppeln.";
    if (code == "time")
        return "Der Server hat das abgelehnt: Die Uhr dieses Rechners oder des Servers geht mehr als 2 Minuten falsch – "
               "Uhrzeit prüfen (Server ohne Internet: Zeitserver einstellen).";
    if (code == "replay") return "Der Server hatte diese Anfrage schon einmal – bitte noch einmal versuchen.";
    if (code == "blocked") return "Zu viele abgelehnte Anfragen – eine Minute warten.";
    if (code == "busy") return "Der Server ist gerade ausgelastet – gleich noch einmal versuchen.";
    return std::nullopt;
}

}  // namespace qv
