#pragma once
// The network monitor's configuration as stored under "network.v1": the monitored devices, the
// adapters and their roles, the round intervals, the extra sACN universes and the check limits.
//
//   auto config = qv::NetConfig::fromJSON(stored);   // none when a strict key has the wrong type
//   for (int universe : config->sacnUniverseSet()) join(universe);
//   sleepFor(config->safePingInterval());            // never zero, negative or not finite
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"

namespace qv {

// The purpose of a host adapter; the raw text is also shown.
enum class AdapterRole { all, lighting, management, power, audio };
std::string_view rawValue(AdapterRole role);
std::optional<AdapterRole> adapterRole(std::string_view raw);
const std::vector<AdapterRole>& allAdapterRoles();
// The role's short German name ("Alles", "Licht", "Management", "Strom", "Audio/Video") and its symbol name.
std::string_view shortTitle(AdapterRole role);
std::string_view symbol(AdapterRole role);

struct NetConfig {
    std::vector<NetDevice> devices;
    std::vector<std::string> interfaces;
    double pingInterval = 1.0;
    int offlineAfter = 2;
    bool liveDefaults = true;
    double snmpInterval = 15.0;
    bool snmpAutoLighting = true;
    bool snmpAll = false;
    double artPollInterval = 3.0;
    std::string sacnUniverses = "1-16";
    double tempLimit = 70.0;
    double fanMinRPM = 400.0;
    std::map<std::string, std::vector<std::string>> fansSeen;
    double upsRuntimeLimit = 10.0;
    double upsLoadLimit = 90.0;
    bool notify = true;
    bool autoStart = false;
    std::map<std::string, std::string> knownMACs;
    bool alarmNewDevices = false;
    bool artnetSubscribe = false;
    std::map<std::string, std::string> interfaceRoles;
    std::map<std::string, std::string> interfaceLabels;
    std::map<std::string, std::vector<std::string>> protocolAdapters;
    std::vector<std::string> igmpQuerierExpected;

    bool operator==(const NetConfig&) const = default;

    // The universes named by `sacnUniverses` ("1-16", "1-32, 100", ...); invalid pieces add nothing.
    std::set<int> sacnUniverseSet() const;
    static std::set<int> universeSet(std::string_view text);

    // The intervals as the periodic tasks use them. The record takes any number as stored; a
    // zero, negative or non-finite interval would make a task spin or stall, so such a value
    // gives the default and a tiny one is raised to the shortest sensible pause.
    static constexpr double shortestInterval = 0.1;
    double safePingInterval() const;
    double safeSnmpInterval() const;
    double safeArtPollInterval() const;

    // All 24 keys. Decoding: absent keys keep the defaults; a strict key of the wrong type gives
    // none; then the live-defaults cap of the two intervals.
    nlohmann::json toJSON() const;
    static std::optional<NetConfig> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
