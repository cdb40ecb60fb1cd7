#include "Quorvantis/base/ClientMode.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/UserDefaults.h"

namespace qv {

namespace {

constexpr int defaultPort = 8470;

std::mutex& stateLock() {
    static std::mutex m;
    return m;
}

std::optional<bool>& decision() {
    static std::optional<bool> d;
    return d;
}

std::optional<std::string>& overrideValue() {
    static std::optional<std::string> o;
    return o;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isSpace(unsigned char c) { return std::isspace(c) != 0; }

}  // namespace

std::optional<std::string> ClientMode::normalize(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string s(text.substr(begin, end - begin));
    if (s.empty()) return std::nullopt;
    if (s.find("://") == std::string::npos) s = "http://" + s;

    const auto schemeEnd = s.find("://");
    const std::string scheme = lower(s.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string rest = s.substr(schemeEnd + 3);
    // The authority ends at the path, the query or the fragment.
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, authorityEnd);
    std::string userInfo;
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        userInfo = authority.substr(0, at + 1);
        authority = authority.substr(at + 1);
    }
    std::string host, port;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (host.empty() || host == "[]") return std::nullopt;
    for (unsigned char c : host)
        if (isSpace(c)) return std::nullopt;
    if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        if (std::stoi(port) > 65535) return std::nullopt;
    }
    if (port.empty() && scheme == "http") port = std::to_string(defaultPort);
    return scheme + "://" + userInfo + host + (port.empty() ? "" : ":" + port);
}

std::optional<std::string> ClientMode::serverURL() {
    {
        std::lock_guard guard(stateLock());
        if (overrideValue()) return overrideValue();
    }
    return normalize(UserDefaults::standard().string("server.address"));
}

bool ClientMode::active() {
    {
        std::lock_guard guard(stateLock());
        if (decision()) return *decision();
    }
    const bool wanted = UserDefaults::standard().boolValue("client.active");
    const bool result = wanted && serverURL().has_value();
    std::lock_guard guard(stateLock());
    if (!decision()) decision() = result;  // the first answer stays
    return *decision();
}

std::optional<std::string> ClientMode::overrideURL() {
    std::lock_guard guard(stateLock());
    return overrideValue();
}

void ClientMode::setOverrideURL(std::optional<std::string> url) {
    // Only a base URL: no path or query can be slipped in front of every request.
    if (url) url = normalize(*url);
    std::lock_guard guard(stateLock());
    overrideValue() = std::move(url);
}

ScopedServerOverride::ScopedServerOverride(const std::string& url) : previous_(ClientMode::overrideURL()) {
    ClientMode::setOverrideURL(url);
}

ScopedServerOverride::~ScopedServerOverride() { ClientMode::setOverrideURL(previous_); }

void ClientMode::setActiveForTests(std::optional<bool> active) {
    std::lock_guard guard(stateLock());
    decision() = active;
}

}  // namespace qv
