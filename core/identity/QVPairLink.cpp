#include "core/identity/QVPairLink.h"

#include "core/foundation/UTF8Text.h"

#include <cstdio>

namespace qv {

std::string QVPairLink::queryEscaped(std::string_view text) {
    // What a query allows, less the item separators "&" and "=", and "+" that some readers take
    // for a space.
    static constexpr std::string_view kept = "-._~!$'()*,;:@/?";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           kept.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string QVPairLink::make(std::string_view hostName, int port, std::string_view id, std::string_view code,
                             const std::optional<std::string>& kind) {
    std::string link = std::string(scheme) + "://" + host + "?host=" + queryEscaped(hostName) +
                       "&port=" + std::to_string(port) + "&id=" + queryEscaped(id) +
                       "&fp=" + queryEscaped(utf8Prefix(id, 8)) + "&code=" + queryEscaped(code);
    if (kind) link += "&kind=" + queryEscaped(*kind);
    return link;
}

std::string QVPairLink::kennung(std::string_view id) {
    const std::string first = utf8Prefix(id, 8);
    if (utf8Length(first) != 8) return std::string(id);
    const std::string half = utf8Prefix(first, 4);
    return half + "-" + first.substr(half.size());
}

}  // namespace qv
