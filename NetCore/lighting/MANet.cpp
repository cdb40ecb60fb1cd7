#include "NetCore/lighting/MANet.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qv {

std::string_view MANet::rawValue(Version version) {
    return version == Version::ma2 ? "MA-Net2" : "MA-Net3";
}

std::optional<MANet::Version> MANet::version(std::string_view rawValue) {
    if (rawValue == "MA-Net2") return Version::ma2;
    if (rawValue == "MA-Net3") return Version::ma3;
    return std::nullopt;
}

const std::vector<std::string>& MANet::ma2Groups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> g;
        g.reserve(256);
        for (int i = 0; i < 256; ++i) g.push_back("236.4.0." + std::to_string(i));
        return g;
    }();
    return groups;
}

const std::vector<std::string>& MANet::ma3Groups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> g;
        for (const char* prefix : {"236.4.1.", "239.4.1."})
            for (int i = 0; i <= 4; ++i) g.push_back(prefix + std::to_string(i));
        return g;
    }();
    return groups;
}

std::string MANet::masterPriorityLabel(int priority) {
    switch (priority) {
        case 0: return "Never";
        case 1: return "Low";
        case 2: return "Normal";
        case 3: return "High";
        default: return "unbekannt (" + std::to_string(priority) + ")";
    }
}

std::string MANet::publicVersion(std::string_view text) {
    // Runs of numeric characters; any other character separates them.
    std::vector<std::string_view> runs;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    std::int32_t runStart = -1;
    while (i < length && runs.size() < 4) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        const bool numeric = c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        if (numeric && runStart < 0) runStart = start;
        if (!numeric && runStart >= 0) {
            runs.push_back(text.substr(static_cast<std::size_t>(runStart), static_cast<std::size_t>(start - runStart)));
            runStart = -1;
        }
    }
    if (runStart >= 0 && runs.size() < 4)
        runs.push_back(text.substr(static_cast<std::size_t>(runStart), static_cast<std::size_t>(i - runStart)));
    if (runs.size() < 2) return std::string(text);
    std::string out;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (k) out.push_back('.');
        out += runs[k];
    }
    return out;
}

std::string MANet::channelName(std::string_view group) {
    if (group.empty()) return "Unicast/Broadcast";
    const bool ma3Channel = group.size() == 9 && (group.starts_with("236.4.1.") || group.starts_with("239.4.1."));
    if (ma3Channel) {
        switch (group.back()) {
            case '0': return "Administration";
            case '1': return "Allgemein";
            case '2': return "Erweitert";
            case '3': return "Erweitert DMX";
            default: break;
        }
    }
    if (group.starts_with("236.4.0.")) return "Gruppe " + std::string(group.substr(group.rfind('.') + 1));
    return std::string(group);
}

}  // namespace qv
