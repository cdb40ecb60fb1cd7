#pragma once
// The settings of the SNMP agent that publishes meter readings, stored as JSON under
// "snmp.agent.v1".
//
//   auto config = qv::SNMPConfig::load(qv::UserDefaults::standard());   // disabled when nothing is stored
//   config.enabled = true;
//   config.save(qv::UserDefaults::standard());
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

class UserDefaults;

struct SNMPConfig {
    bool enabled = true;
    std::string community = "public";
    std::uint16_t port = 161;
    std::string location;
    std::string contact;

    bool operator==(const SNMPConfig&) const = default;

    static constexpr const char* settingsKey = "snmp.agent.v1";

    // All five keys.
    nlohmann::json toJSON() const;
    // Every key is optional: a missing key, or one of the wrong kind or out of range, keeps the
    // record default above (so {} is an enabled agent with community "public" on port 161).
    // Nothing only when `json` is not an object.
    static std::optional<SNMPConfig> fromJSON(const nlohmann::json& json);

    // The stored configuration; a disabled agent with the other defaults when the key is missing
    // or does not hold a JSON object.
    static SNMPConfig load(const UserDefaults& defaults);
    // Stores the JSON text as data under the key.
    void save(UserDefaults& defaults) const;
};

}  // namespace qv
