#include "Quorvantis/base/WebAccess.h"

#include "core/http/HTTPRequest.h"
#include "core/identity/TrustText.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::WebAccess {
namespace {

std::string lowerWebText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

std::string trimmedWebText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> webSplitDroppingEmpty(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string current;
    for (const char ch : text) {
        if (ch == separator) {
            if (!current.empty()) pieces.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

// A decimal integer with an optional sign, as the dotted-address rule reads a piece.
bool isDecimalHostPiece(const std::string& piece) {
    const std::size_t start = (piece[0] == '+' || piece[0] == '-') ? 1 : 0;
    if (start >= piece.size() || piece.size() - start > 18) return false;
    return std::all_of(piece.begin() + static_cast<long>(start), piece.end(),
                       [](unsigned char ch) { return std::isdigit(ch) != 0; });
}

// "[::1]" and its longer spellings ("[0:0:0:0:0:0:0:1]"): this machine, like 127.0.0.1. No zone
// and no other address.
bool isIPv6Loopback(const std::string& host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const std::string inner = host.substr(1, host.size() - 2);
    in6_addr address{};
    return ::inet_pton(AF_INET6, inner.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
}

std::string webHeaderValue(const HTTPRequest& request, const char* name) {
    const auto it = request.headers.find(name);
    return it == request.headers.end() ? std::string{} : it->second;
}

}  // namespace

std::string hostOf(const HTTPRequest& request) {
    const std::string host = webHeaderValue(request, "host");
    // An IPv6 literal carries its own colons: it ends at its closing bracket, and only a port may
    // follow. Anything else after the bracket stays attached, so the check refuses it.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close != std::string::npos && (close + 1 == host.size() || host[close + 1] == ':'))
            return lowerWebText(host.substr(0, close + 1));
        return lowerWebText(host);
    }
    return lowerWebText(host.substr(0, host.find(':')));
}

bool hostAllowed(const std::string& host, const std::string& publicHost) {
    if (host.empty() || host == "localhost" || isIPv6Loopback(host)) return true;
    if (host.ends_with(tailscaleDNSSuffix) || host.ends_with(".local")) return true;
    const auto pieces = webSplitDroppingEmpty(host, '.');
    if (pieces.size() == 4 && std::all_of(pieces.begin(), pieces.end(), isDecimalHostPiece)) return true;
    if (!publicHost.empty() && host == publicHost) return true;
    const std::string own = ownHostName();
    return !own.empty() && host == own;
}

std::string ownHostName() {
    char buffer[256] = {};
    if (::gethostname(buffer, 255) != 0) return {};
    const auto pieces = webSplitDroppingEmpty(lowerWebText(buffer), '.');
    return pieces.empty() ? std::string{} : pieces.front();
}

std::string tokenHash(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return hexText(std::span<const std::uint8_t>(digest, length));
}

std::map<std::string, std::string> cookies(const HTTPRequest& request) {
    std::map<std::string, std::string> table;
    for (const auto& piece : webSplitDroppingEmpty(webHeaderValue(request, "cookie"), ';')) {
        const auto eq = piece.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = trimmedWebText(piece.substr(0, eq)), value = trimmedWebText(piece.substr(eq + 1));
        // An empty part (blank counts as empty) is dropped, so such a piece has one part only and is ignored.
        if (name.empty() || value.empty()) continue;
        table[name] = value;
    }
    return table;
}

namespace {

std::atomic<bool>& localProxyServing() {
    static std::atomic<bool> serving{false};
    return serving;
}

}  // namespace

void setLocalProxyServing(bool serving) { localProxyServing().store(serving); }

std::vector<std::string> trustedProxies() {
    const auto configured = UserDefaults::standard().get(trustedProxiesKey);
    if (!configured) {
        if (localProxyServing().load()) return {"127.0.0.1", "::1"};
        return {};
    }
    std::vector<std::string> list;
    if (configured->is_array())
        for (const auto& entry : *configured)
            if (entry.is_string() && !trimmedWebText(entry.get<std::string>()).empty())
                list.push_back(lowerWebText(trimmedWebText(entry.get<std::string>())));
    return list;
}

std::string clientIP(const HTTPRequest& request) {
    const auto it = request.headers.find("x-forwarded-for");
    if (it == request.headers.end()) return request.remoteIP;
    const auto trusted = trustedProxies();
    if (std::find(trusted.begin(), trusted.end(), lowerWebText(request.remoteIP)) == trusted.end()) return request.remoteIP;
    // A proxy appends the address it saw last; what comes before is the caller's own claim.
    const auto pieces = webSplitDroppingEmpty(it->second, ',');
    if (!pieces.empty()) {
        const std::string last = trimmedWebText(pieces.back());
        if (!last.empty()) return last;
    }
    return request.remoteIP;
}

}  // namespace qv::WebAccess
