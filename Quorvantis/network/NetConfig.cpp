#include "Quorvantis/network/NetConfig.h"

#include "Quorvantis/base/NameTable.h"
#include "Quorvantis/network/JSONTextMap.h"
#include "platform/JSONFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace qv {
namespace {

constexpr std::array<std::pair<AdapterRole, std::string_view>, 5> adapterRoleTable{{
    {AdapterRole::all, "Alles"},
    {AdapterRole::lighting, "Licht (Art-Net, sACN, MA-Net, RDM)"},
    {AdapterRole::management, "Switche / Management"},
    {AdapterRole::power, "Strom (Messgeräte, USV)"},
    {AdapterRole::audio, "Audio / Video (Dante, AES67, NDI)"},
}};

const JSONFields<NetConfig>& configFields() {
    using R = JSONFieldRule;
    static const JSONFields<NetConfig> fields{
        {"devices", &NetConfig::devices, netDeviceFields(), R::strict},
        {"interfaces", &NetConfig::interfaces, R::strict},
        {"pingInterval", &NetConfig::pingInterval, R::strict},
        {"offlineAfter", &NetConfig::offlineAfter},
        {"liveDefaults", &NetConfig::liveDefaults},
        {"snmpInterval", &NetConfig::snmpInterval, R::strict},
        {"snmpAutoLighting", &NetConfig::snmpAutoLighting},
        {"snmpAll", &NetConfig::snmpAll},
        {"artPollInterval", &NetConfig::artPollInterval, R::strict},
        {"sacnUniverses", &NetConfig::sacnUniverses, R::strict},
        {"tempLimit", &NetConfig::tempLimit, R::strict},
        {"fanMinRPM", &NetConfig::fanMinRPM},
        {"fansSeen", &NetConfig::fansSeen, JSONTextMap<std::vector<std::string>>{}},
        {"upsRuntimeLimit", &NetConfig::upsRuntimeLimit, R::strict},
        {"upsLoadLimit", &NetConfig::upsLoadLimit, R::strict},
        {"notify", &NetConfig::notify, R::strict},
        {"autoStart", &NetConfig::autoStart, R::strict},
        {"knownMACs", &NetConfig::knownMACs, JSONTextMap<std::string>{}, R::strict},
        {"alarmNewDevices", &NetConfig::alarmNewDevices, R::strict},
        {"artnetSubscribe", &NetConfig::artnetSubscribe},
        {"interfaceRoles", &NetConfig::interfaceRoles, JSONTextMap<std::string>{}},
        {"interfaceLabels", &NetConfig::interfaceLabels, JSONTextMap<std::string>{}},
        {"protocolAdapters", &NetConfig::protocolAdapters, JSONTextMap<std::vector<std::string>>{}},
        {"igmpQuerierExpected", &NetConfig::igmpQuerierExpected},
    };
    return fields;
}

// Spaces of every kind and tabs, not line breaks.
bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Removes blanks (ASCII or the UTF-8 forms of the Unicode space separators) from both ends.
std::string_view trimBlanks(std::string_view text) {
    auto decodeAt = [&](std::size_t i, std::size_t& length) -> char32_t {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            length = 1;
            return b;
        }
        if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            length = 2;
            return (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
        }
        if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
            length = 3;
            return (char32_t(b & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        }
        length = 1;
        return 0xFFFD;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = 1;
        if (!isBlank(decodeAt(start, length))) break;
        start += length;
    }
    text.remove_prefix(start);
    // From the end: step back over UTF-8 continuation bytes to the lead byte.
    while (!text.empty()) {
        std::size_t lead = text.size() - 1;
        while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        std::size_t length = 1;
        if (!isBlank(decodeAt(lead, length)) || lead + length != text.size()) break;
        text.remove_suffix(text.size() - lead);
    }
    return text;
}

std::vector<std::string_view> splitNonEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<long long> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

double safe(double value, double fallback) {
    if (!std::isfinite(value) || value <= 0) return fallback;
    return std::max(value, NetConfig::shortestInterval);
}

}  // namespace

std::string_view rawValue(AdapterRole role) { return nameIn(adapterRoleTable, role); }
std::optional<AdapterRole> adapterRole(std::string_view raw) { return valueIn(adapterRoleTable, raw); }
const std::vector<AdapterRole>& allAdapterRoles() {
    static const std::vector<AdapterRole> all{AdapterRole::all, AdapterRole::lighting, AdapterRole::management,
                                              AdapterRole::power, AdapterRole::audio};
    return all;
}

std::string_view shortTitle(AdapterRole role) {
    switch (role) {
    case AdapterRole::all: return "Alles";
    case AdapterRole::lighting: return "Licht";
    case AdapterRole::management: return "Management";
    case AdapterRole::power: return "Strom";
    case AdapterRole::audio: return "Audio/Video";
    }
    return "Alles";
}

std::string_view symbol(AdapterRole role) {
    switch (role) {
    case AdapterRole::all: return "circle.grid.2x2";
    case AdapterRole::lighting: return "lightbulb";
    case AdapterRole::management: return "switch.2";
    case AdapterRole::power: return "bolt";
    case AdapterRole::audio: return "hifispeaker";
    }
    return "circle.grid.2x2";
}

std::set<int> NetConfig::sacnUniverseSet() const { return universeSet(sacnUniverses); }

std::set<int> NetConfig::universeSet(std::string_view text) {
    std::set<int> result;
    for (auto piece : splitNonEmpty(text, ',')) {
        std::vector<long long> numbers;
        for (auto part : splitNonEmpty(trimBlanks(piece), '-'))
            if (auto n = decimal(trimBlanks(part))) numbers.push_back(*n);
        if (numbers.size() == 1) {
            if (numbers[0] >= 1 && numbers[0] <= 63999) result.insert(static_cast<int>(numbers[0]));
        } else if (numbers.size() == 2) {
            const long long a = numbers[0], b = numbers[1];
            if (b < a || b - a > 1024) continue;
            for (long long u = std::max(a, 1LL); u <= std::min(b, 63999LL); ++u) result.insert(static_cast<int>(u));
        }
    }
    return result;
}

double NetConfig::safePingInterval() const { return safe(pingInterval, 1.0); }
double NetConfig::safeSnmpInterval() const { return safe(snmpInterval, 15.0); }
double NetConfig::safeArtPollInterval() const { return safe(artPollInterval, 3.0); }

nlohmann::json NetConfig::toJSON() const { return configFields().write<nlohmann::json>(*this); }

std::optional<NetConfig> NetConfig::fromJSON(const nlohmann::json& json) {
    auto config = configFields().read(json);
    if (!config) return std::nullopt;
    const auto live = json.find("liveDefaults");
    if (live == json.end() || !live->is_boolean() || !live->get<bool>()) {
        config->pingInterval = std::min(config->pingInterval, 1.0);
        config->artPollInterval = std::min(config->artPollInterval, 3.0);
        config->liveDefaults = true;
    }
    return config;
}

}  // namespace qv
