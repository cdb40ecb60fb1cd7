#include "core/snmpagent/SNMPConfig.h"

#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv {

nlohmann::json SNMPConfig::toJSON() const {
    nlohmann::json j = nlohmann::json::object();
    j["enabled"] = enabled;
    j["community"] = community;
    j["port"] = port;
    j["location"] = location;
    j["contact"] = contact;
    return j;
}

std::optional<SNMPConfig> SNMPConfig::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    SNMPConfig config;
    auto text = [&](const char* key, std::string& out) {
        const auto it = json.find(key);
        if (it != json.end() && it->is_string()) out = it->get<std::string>();
    };
    if (const auto it = json.find("enabled"); it != json.end() && it->is_boolean()) config.enabled = it->get<bool>();
    text("community", config.community);
    if (const auto it = json.find("port"); it != json.end() && it->is_number_integer()) {
        const auto value = it->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 70000))
                                                    : it->get<std::int64_t>();
        if (value >= 0 && value <= 65535) config.port = static_cast<std::uint16_t>(value);
    }
    text("location", config.location);
    text("contact", config.contact);
    return config;
}

SNMPConfig SNMPConfig::load(const UserDefaults& defaults) {
    SNMPConfig disabled;
    disabled.enabled = false;
    std::optional<nlohmann::json> json;
    if (const auto bytes = defaults.data(settingsKey)) {
        json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    } else if (const auto value = defaults.get(settingsKey)) {
        // Also accept the record stored as a JSON object or as JSON text.
        if (value->is_string()) json = nlohmann::json::parse(value->get<std::string>(), nullptr, false);
        else json = *value;
    }
    if (!json) return disabled;
    return fromJSON(*json).value_or(disabled);
}

void SNMPConfig::save(UserDefaults& defaults) const {
    const std::string text = toJSON().dump();
    defaults.setData(settingsKey, UserDefaults::Bytes(text.begin(), text.end()));
}

}  // namespace qv
