#include "Quorvantis/netextras/NetExtrasRecords.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace qv {

std::vector<std::string> PTPDomainState::grandmasters(Clock::WallTime now) const {
    std::set<std::string> found;
    for (const auto& clock : clocks)
        if (now - clock.lastSeen < std::chrono::seconds(6) && !clock.grandmaster.empty())
            found.insert(clock.grandmaster);
    return {found.begin(), found.end()};
}

std::string PTPDomainState::label() const {
    return (version == 1 ? "PTPv1 (Dante) · " : "PTPv2 · ") + domain;
}

std::string IPConflict::label() const { return segment.empty() ? ip : ip + " (" + segment + ")"; }

namespace {

std::string ptpUpper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> ptpParts(const std::string& text) {
    std::vector<std::string> parts{std::string()};
    for (const char c : text) {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

}  // namespace

std::optional<std::string> ptpIdentityMAC(const std::string& identity) {
    const auto parts = ptpParts(identity);
    if (parts.size() == 6) return ptpUpper(identity);
    if (parts.size() != 8 || ptpUpper(parts[3]) != "FF" || ptpUpper(parts[4]) != "FE") return std::nullopt;
    std::string mac;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 3 || i == 4) continue;
        if (!mac.empty()) mac += ':';
        mac += parts[i];
    }
    return ptpUpper(mac);
}

std::string ptpClockName(const std::string& identity, const std::vector<ARPEntry>& arpTable,
                         const std::function<std::string(const std::string& ip)>& nameForIP) {
    const auto mac = ptpIdentityMAC(identity);
    if (!mac) return identity;
    const auto entry = std::find_if(arpTable.begin(), arpTable.end(), [&](const ARPEntry& e) { return e.mac == *mac; });
    if (entry == arpTable.end()) return identity;
    return (nameForIP ? nameForIP(entry->ip) : entry->ip) + " · " + identity;
}

}  // namespace qv
