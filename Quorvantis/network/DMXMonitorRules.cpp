#include "Quorvantis/network/DMXMonitorRules.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qv::DMXMonitorRules {

std::string universeText(const UniverseKey& key) {
    return std::string(rawValue(key.proto)) + ":" + std::to_string(key.number);
}

std::optional<UniverseKey> readUniverse(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto colon = text.find(':', start);
        const auto end = colon == std::string::npos ? text.size() : colon;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (pieces.size() != 2) return std::nullopt;
    std::string digits = pieces[1];
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // A number no universe can have is no stored universe.
    if (error != std::errc() || end != digits.data() + digits.size() || magnitude > std::numeric_limits<int>::max())
        return std::nullopt;
    const int number = static_cast<int>(negative ? -magnitude : magnitude);
    NetProtocol proto = NetProtocol::artnet;
    if (pieces[0] == "sACN") proto = NetProtocol::sacn;
    else if (pieces[0] == "MA-Net2") proto = NetProtocol::manet2;
    return UniverseKey{proto, number};
}

std::optional<UniverseKey> shown(const std::vector<UniverseKey>& entries, const std::string& stored) {
    if (const auto key = readUniverse(stored); key && std::find(entries.begin(), entries.end(), *key) != entries.end())
        return key;
    if (entries.empty()) return std::nullopt;
    return entries.front();
}

std::string entryText(const UniverseKey& key) { return std::string(rawValue(key.proto)) + " " + key.label(); }

}  // namespace qv::DMXMonitorRules
