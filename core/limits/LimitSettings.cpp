#include "core/limits/LimitSettings.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

// JSON numbers too large for a double (1e400) make the JSON reader refuse the whole document. Such
// a number is a member that is not finite, which takes its default like any other: it is read as
// null instead, so one bad number never costs the other settings.
std::string overflowingNumbersAsNull(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                         text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            const std::string token(text.substr(i, end - i));
            out += std::isfinite(std::strtod(token.c_str(), nullptr)) ? token : "null";
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

bool LimitSettings::operator==(const LimitSettings& other) const {
    if (!(global == other.global) || powerAlarms != other.powerAlarms) return false;
    if (sites.size() != other.sites.size()) return false;
    for (const auto& [name, set] : sites) {
        const auto it = other.sites.find(name);
        if (it == other.sites.end() || !(it->second == set)) return false;
    }
    return true;
}

std::optional<LimitSettings> LimitSettings::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    LimitSettings settings;
    if (const auto it = value.find("global"); it != value.end()) {
        if (auto set = LimitSet::fromJSON(*it)) settings.global = *set;
    }
    if (const auto it = value.find("sites"); it != value.end() && it->is_object()) {
        // The map decodes as a whole: one member that is no object leaves no site set at all.
        // That is decided before any set is decoded, so no set is reported and then thrown away.
        bool allObjects = true;
        for (const auto& [name, member] : it->items()) allObjects = allObjects && member.is_object();
        if (allObjects) {
            for (const auto& [name, member] : it->items()) settings.sites.emplace(name, *LimitSet::fromJSON(member));
        }
    }
    if (const auto it = value.find("powerAlarms"); it != value.end() && it->is_boolean()) {
        settings.powerAlarms = it->get<bool>();
    }
    return settings;
}

std::optional<LimitSettings> LimitSettings::decode(std::string_view bytes) {
    auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded()) document = nlohmann::json::parse(overflowingNumbersAsNull(bytes), nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    return fromJSON(document);
}

nlohmann::json LimitSettings::toJSON() const {
    nlohmann::json siteObject = nlohmann::json::object();
    for (const auto& [name, set] : sites) siteObject[name] = set.toJSON();
    return {{"global", global.toJSON()}, {"sites", siteObject}, {"powerAlarms", powerAlarms}};
}

std::optional<std::string> LimitSettings::encode() const {
    if (!global.allFinite()) return std::nullopt;
    for (const auto& [name, set] : sites)
        if (!set.allFinite()) return std::nullopt;
    return toJSON().dump();
}

}  // namespace qv
