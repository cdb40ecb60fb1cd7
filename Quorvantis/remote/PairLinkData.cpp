#include "Quorvantis/remote/PairLinkData.h"

#include "core/identity/QVPairLink.h"
#include "core/foundation/PercentDecoding.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace qv {
namespace {

std::string pairLinkLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string pairLinkTrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}


struct PairLinkItem {
    std::string name;
    std::optional<std::string> value;
};

// The parts of a "scheme://authority/path?query#fragment" text that the check looks at; none when
// the text is no URL with a query.
struct PairLinkURL {
    std::string scheme;
    std::string host;
    std::vector<PairLinkItem> items;
};

std::optional<PairLinkURL> pairLinkSplit(std::string_view url) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) return std::nullopt;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    PairLinkURL parts;
    parts.scheme = std::string(url.substr(0, colon));
    if (!std::all_of(parts.scheme.begin(), parts.scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    if (!host.empty() && host[0] == '[') {
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else if (const auto port = host.find(':'); port != std::string_view::npos) {
        host = host.substr(0, port);
    }
    const auto decodedHost = percentDecoded(host);
    if (!decodedHost) return std::nullopt;
    parts.host = *decodedHost;
    const auto question = rest.find('?');
    if (question == std::string_view::npos || rest.find('#') < question) return std::nullopt;
    std::string_view query = rest.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (true) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const auto equals = item.find('=');
        const auto name = percentDecoded(item.substr(0, equals));
        if (!name) return std::nullopt;
        PairLinkItem entry{*name, std::nullopt};
        if (equals != std::string_view::npos) {
            entry.value = percentDecoded(item.substr(equals + 1));
            if (!entry.value) return std::nullopt;
        }
        parts.items.push_back(std::move(entry));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parts;
}

// The first item of that exact name, trimmed; an item without a value is absent.
std::optional<std::string> pairLinkItem(const PairLinkURL& url, std::string_view name) {
    for (const auto& item : url.items) {
        if (item.name != name) continue;
        if (!item.value) return std::nullopt;
        return pairLinkTrimmed(*item.value);
    }
    return std::nullopt;
}

bool pairLinkIsHexID(const std::string& lowered) {
    return lowered.size() == 32 &&
           std::all_of(lowered.begin(), lowered.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Six characters, each with a Unicode numeric type.
bool pairLinkIsSixNumerals(const std::string& code) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(code);
    if (text.countChar32() != 6) return false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if (u_getIntPropertyValue(text.char32At(i), UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
    return true;
}

// A whole number as text (optional sign, decimal digits, within 64 bits), else none.
std::optional<long long> pairLinkWholeNumber(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits[0] == '-' && digits.size() == 1)) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::variant<PairLinkData::Link, PairLinkData::PairError> PairLinkData::parse(std::string_view text) {
    const auto url = pairLinkSplit(text);
    if (!url || pairLinkLower(url->scheme) != QVPairLink::scheme || pairLinkLower(url->host) != QVPairLink::host)
        return PairError{"Kein Quorvantis-Kopplungslink"};

    const auto host = pairLinkItem(*url, "host");
    if (!host || host->empty() || host->find_first_of("/@") != std::string::npos)
        return PairError{"Kopplungslink ohne Adresse"};

    const auto id = pairLinkItem(*url, "id");
    const std::string lowerID = id ? pairLinkLower(*id) : "";
    if (!pairLinkIsHexID(lowerID)) return PairError{"Kopplungslink ohne gültige Kennung"};

    const auto code = pairLinkItem(*url, "code");
    if (!code || !pairLinkIsSixNumerals(*code)) return PairError{"Kopplungslink ohne sechsstelligen Code"};

    int port = serverPort;
    if (const auto portText = pairLinkItem(*url, "port")) {
        if (const auto number = pairLinkWholeNumber(*portText)) {
            if (*number < 1 || *number > 65535) return PairError{"Kopplungslink mit ungültigem Port"};
            port = static_cast<int>(*number);
        }
    }

    PairingStore::Kind kind = port == bridgePort ? PairingStore::Kind::bridge : PairingStore::Kind::server;
    if (const auto kindText = pairLinkItem(*url, "kind")) {
        const std::string lowered = pairLinkLower(*kindText);
        if (lowered == "server") kind = PairingStore::Kind::server;
        else if (lowered == "bridge") kind = PairingStore::Kind::bridge;
        else return PairError{"Kopplungslink für ein unbekanntes Gerät"};
    }

    if (const auto fp = pairLinkItem(*url, "fp"); fp && !fp->empty() && lowerID.rfind(pairLinkLower(*fp), 0) != 0)
        return PairError{"Kopplungslink beschädigt (Kennung passt nicht)"};

    return Link{*host, port, lowerID, *code, kind};
}

}  // namespace qv
