#include "Quorvantis/alarms/AlarmConfig.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace qv {
inline namespace alarms {

namespace {
constexpr double defaultCommLossDelay = 10;
constexpr double longestCommLossDelay = 10.0 * 365 * 24 * 3600;
}  // namespace

nlohmann::ordered_json AlarmConfig::toJSON() const {
    nlohmann::ordered_json json;
    auto list = nlohmann::ordered_json::array();
    for (const auto& rule : rules) list.push_back(rule.toJSON());
    for (const auto& kept : unreadableRules) list.push_back(nlohmann::ordered_json::parse(kept, nullptr, false));
    json["rules"] = std::move(list);
    json["commLossEnabled"] = commLossEnabled;
    json["commLossDelay"] = commLossDelay;
    json["builtinPower"] = builtinPower;
    return json;
}

std::optional<AlarmConfig> AlarmConfig::fromJSON(const nlohmann::json& json, AlarmJSONForm form,
                                                 std::vector<std::string>& repairs) {
    if (!json.is_object()) return std::nullopt;
    AlarmConfig config;
    if (const auto it = json.find("rules"); it != json.end()) {
        if (it->is_array()) {
            for (const auto& item : *it) {
                if (auto rule = AlarmRule::repairedFromJSON(item, form, repairs)) {
                    config.rules.push_back(std::move(*rule));
                } else {
                    config.unreadableRules.push_back(item.dump());
                }
            }
        } else {
            repairs.push_back("Alarmeinstellungen: „rules“ ist keine Liste – keine Regeln gelesen");
        }
    }
    auto flag = [&](const char* key, bool& target) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (it->is_boolean()) {
            target = it->get<bool>();
        } else {
            repairs.push_back(fmt::format("Alarmeinstellungen: „{}“ ist ungültig – Standardwert verwendet", key));
        }
    };
    flag("commLossEnabled", config.commLossEnabled);
    flag("builtinPower", config.builtinPower);
    if (const auto it = json.find("commLossDelay"); it != json.end()) {
        if (const auto value = AlarmJSON::number(*it, form)) {
            config.commLossDelay = *value;
        } else {
            repairs.push_back("Alarmeinstellungen: „commLossDelay“ ist ungültig – Standardwert verwendet");
        }
    }
    return config;
}

std::optional<AlarmConfig> AlarmConfig::fromJSON(const nlohmann::json& json, AlarmJSONForm form) {
    std::vector<std::string> ignored;
    return fromJSON(json, form, ignored);
}

double AlarmConfig::effectiveCommLossDelay() const {
    if (std::isnan(commLossDelay)) return defaultCommLossDelay;
    if (commLossDelay < 0) return 0;
    return std::min(commLossDelay, longestCommLossDelay);
}

}  // namespace alarms
}  // namespace qv
