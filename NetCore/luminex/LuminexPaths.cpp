// What may be asked of a node, and what may stand in the URL as its address.
#include "NetCore/luminex/Luminex.h"

#include "NetCore/luminex/LuminexValues.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <string>
#include <vector>

namespace qv {

bool Luminex::isReadOnlyPath(std::string_view path) {
    static constexpr std::array<std::string_view, 7> names{"deviceinfo", "sw_version", "active_profile_name", "profile",
                                                           "IO",         "processblock", "network_config"};
    if (std::find(names.begin(), names.end(), path) != names.end()) return true;

    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) pieces.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    if (pieces.size() < 4 || pieces[0] != "pipeline" || pieces[1] != "processblock") return false;
    if (!luminexvalues::decimal(pieces[2])) return false;
    if (pieces.size() == 4) return pieces[3] == "sources";
    return pieces.size() == 5 && pieces[3] == "output" && pieces[4] == "buffer";
}

bool Luminex::isDeviceAddress(std::string_view address) {
    if (address.empty() || address.size() > 253) return false;
    const std::string text(address);
    unsigned char buffer[16];
    if (::inet_pton(AF_INET, text.c_str(), buffer) == 1) return true;
    if (::inet_pton(AF_INET6, text.c_str(), buffer) == 1) return true;
    // A host name: labels of 1 to 63 letters, digits and hyphens, not beginning or ending with a
    // hyphen, joined by single dots.
    std::size_t begin = 0;
    while (begin <= address.size()) {
        const std::size_t end = std::min(address.find('.', begin), address.size());
        const auto label = address.substr(begin, end - begin);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        }
        begin = end + 1;
    }
    // A name whose last label is all digits would be read as a short form of an IPv4 address.
    const auto last = address.substr(address.rfind('.') == std::string_view::npos ? 0 : address.rfind('.') + 1);
    return !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace qv
