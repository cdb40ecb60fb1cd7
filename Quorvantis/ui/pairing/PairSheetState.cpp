#include "Quorvantis/ui/pairing/PairSheetState.h"

#include <algorithm>

namespace qv {

namespace {

std::string pairSheetLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

PairSheetState::Target PairSheetState::target() const {
    if (const auto& l = link ? link : scannedLink) return {l->kind, l->host, l->port, l->id};
    if (device) return {device->kind, device->host, device->port, device->id};
    return {PairingStore::Kind::server, {}, 0, {}};
}

bool PairSheetState::mismatch() const { return probed && proof && proof->device != target().id; }

std::string PairSheetState::productName() const {
    if (proof && proof->product) {
        const auto product = pairSheetLower(*proof->product);
        return product.find("sensor") != std::string::npos || product.find("bridge") != std::string::npos
                   ? "Quorvantis-Bridge"
                   : "Quorvantis-Server";
    }
    return target().host;
}

std::string PairSheetState::urlAddress(const std::string& url) {
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    std::string host = rest;
    std::string port = "8470";
    const auto bracket = rest.find(']');
    const auto colon = rest.rfind(':');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = rest.substr(0, colon);
        if (colon + 1 < rest.size()) port = rest.substr(colon + 1);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host + ":" + port;
}

std::optional<std::string> PairSheetState::replaces(const std::optional<std::string>& serverURL,
                                                    const std::map<std::string, PairingStore::Info>& serverPairings) const {
    const auto t = target();
    if (t.kind == PairingStore::Kind::bridge || !serverURL) return std::nullopt;
    const std::string current = urlAddress(*serverURL);
    for (const auto& [id, info] : serverPairings) {
        if (pairSheetLower(info.address) != pairSheetLower(current)) continue;
        if (id == t.id) return std::nullopt;
        return "„" + (info.name.empty() ? current : info.name) + "“ (Kennung " + kennung(id) + ", " + current + ")";
    }
    if (pairSheetLower(current) == pairSheetLower(t.address())) return std::nullopt;
    return current;
}

bool PairSheetState::canPair(const std::optional<std::string>& replacing) const {
    if (busy || mismatch()) return false;
    if (replacing && !replace) return false;
    if (!hasLink() && digits(code).size() != 6) return false;
    return true;
}

PairSheetLink PairSheetState::pairLink() const {
    if (link) return *link;
    if (scannedLink) return *scannedLink;
    const auto t = target();
    return {t.kind, t.host, t.port, t.id, digits(code)};
}

std::string PairSheetState::title() const {
    return target().kind == PairingStore::Kind::bridge ? "Mit Bridge koppeln" : "Mit Quorvantis-Server koppeln";
}

std::optional<std::string> PairSheetState::warning() const {
    if (scanned || scannedLink)
        return "Per QR-Code gescannt – nur koppeln, wenn der Code eben im Geräte-Konto dieses Geräts angezeigt wird.";
    if (link)
        return "Link aus einer anderen App – nur koppeln, wenn du ihn eben selbst im Geräte-Konto dieses Geräts geöffnet hast.";
    return std::nullopt;
}

std::string PairSheetState::deviceName() const { return device ? device->name : productName(); }

PairSheetState::Status PairSheetState::status() const {
    if (!probed) return {"Prüfe die Kennung beim Gerät …", "hourglass", Status::Tone::secondary};
    if (mismatch())
        return {"Das Gerät meldet eine andere Kennung (" + kennung(proof->device) + ") – nicht koppeln.", "xmark.octagon",
                Status::Tone::red};
    if (proof) return {"Kennung vom Gerät bestätigt.", "checkmark.seal", Status::Tone::green};
    return {"Gerät antwortet nicht oder nennt keine Kennung (ältere Version?).", "exclamationmark.triangle",
            Status::Tone::orange};
}

std::string PairSheetState::replaceLine(const std::string& replacing) {
    return "Ersetzt den bisherigen Server " + replacing + ". Dieser Rechner arbeitet danach mit dem neuen Server.";
}

std::string PairSheetState::clientNote(bool clientMode) {
    return clientMode ? "Dieser Rechner zeigt danach diesen Server."
                      : "Dieser Rechner überwacht derzeit selbst. Als Client dieses Servers arbeitet er erst, wenn du unter "
                        "Einstellungen → Server den Client-Modus einschaltest (wirkt nach einem Neustart).";
}

void PairSheetState::scannedCode(const PairingActions::Parsed& parsed) {
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        message = *why;
        failed = true;
        return;
    }
    const auto& scannedOne = std::get<PairSheetLink>(parsed);
    const auto t = target();
    if (scannedOne.id == t.id && scannedOne.kind == t.kind) {
        scannedLink = scannedOne;
        message.reset();
        failed = false;
        return;
    }
    message = "QR-Code gehört zu einem anderen Gerät (Kennung " + kennung(scannedOne.id) + ") – nicht übernommen";
    failed = true;
}

std::string PairSheetState::digits(const std::string& text) {
    std::string numerals;
    for (char c : text)
        if (c >= '0' && c <= '9') numerals += c;
    return numerals;
}

std::string PairSheetState::kennung(const std::string& id) {
    const std::string head = id.substr(0, 8);
    if (head.size() <= 4) return head;
    return head.substr(0, 4) + "-" + head.substr(4);
}

}  // namespace qv
