#include "core/snmpagent/SNMPConfig.h"

#include "platform/JSONFields.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

namespace qv {

namespace {

const JSONFields<SNMPConfig> configFields{
    {"enabled", &SNMPConfig::enabled},
    {"community", &SNMPConfig::community},
    {"port", &SNMPConfig::port},
    {"location", &SNMPConfig::location},
    {"contact", &SNMPConfig::contact},
};

}  // namespace

nlohmann::json SNMPConfig::toJSON() const { return configFields.write<nlohmann::json>(*this); }

std::optional<SNMPConfig> SNMPConfig::fromJSON(const nlohmann::json& json) { return configFields.read(json); }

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
