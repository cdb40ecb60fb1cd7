#include "Quorvantis/api/WebAPIInput.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace qv::WebAPI {
namespace {

// Apple, Google's Firebase messaging, Mozilla, Microsoft's notification service, Google's older one.
constexpr const char* kPushDomains[] = {"web.push.apple.com", "fcm.googleapis.com", "push.services.mozilla.com",
                                        "notify.windows.com", "android.googleapis.com"};

}  // namespace

bool allowedPushEndpoint(const std::string& endpoint) {
    constexpr std::string_view scheme = "https://";
    if (endpoint.rfind(scheme, 0) != 0) return false;
    const auto end = endpoint.find_first_of("/?#", scheme.size());
    const std::string authority = endpoint.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        host = authority.substr(0, colon);
        // Only 443 (written as a plain number; a long run of digits is refused before any conversion).
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(port) != 443)
            return false;
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host.empty() || !std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }))
        return false;
    for (const char* domain : kPushDomains) {
        const std::string d = domain;
        if (host == d || (host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0 &&
                          host[host.size() - d.size() - 1] == '.'))
            return true;
    }
    return false;
}

std::optional<std::pair<std::string, int>> universeQuery(const std::string& u) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char ch : u + ":") {
        if (ch != ':') {
            piece += ch;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (pieces.size() != 2) return std::nullopt;
    const std::string& number = pieces[1];
    const std::size_t digits = (number[0] == '+' || number[0] == '-') ? 1 : 0;
    if (digits >= number.size() || !std::all_of(number.begin() + digits, number.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    // Range-checked before any conversion: a number of many digits is refused, never wrapped.
    std::string magnitude = number.substr(digits);
    magnitude.erase(0, std::min(magnitude.find_first_not_of('0'), magnitude.size() - 1));
    if (magnitude.size() > 5) return std::nullopt;
    const long value = std::stol(magnitude) * (number[0] == '-' ? -1 : 1);
    if (value < 0 || value > highestUniverse) return std::nullopt;
    return std::pair{pieces[0], static_cast<int>(value)};
}

}  // namespace qv::WebAPI
