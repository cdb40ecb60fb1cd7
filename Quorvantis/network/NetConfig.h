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

namespace qv {

enum class NetDeviceRole { node, console, networkSwitch, robospot, media, audio, video, ups, other };
// The raw text, also shown ("Node", "Pult", ...); none for an unknown text.
std::string_view rawValue(NetDeviceRole role);
std::optional<NetDeviceRole> netDeviceRole(std::string_view raw);
const std::vector<NetDeviceRole>& allNetDeviceRoles();
// The symbol name of the role's image.
std::string_view icon(NetDeviceRole role);

// The device's expected role in the MA session ("" none, "Master", "Backup").
enum class MARole { none, master, backup };
std::string_view rawValue(MARole role);
std::optional<MARole> maRole(std::string_view raw);

// The purpose of a host adapter; the raw text is also shown.
enum class AdapterRole { all, lighting, management, power, audio };
std::string_view rawValue(AdapterRole role);
std::optional<AdapterRole> adapterRole(std::string_view raw);
const std::vector<AdapterRole>& allAdapterRoles();

// Which switch ports are watched.
struct PortSelection {
    enum class Mode { active, described, uplinks, manual };
    Mode mode = Mode::active;
    std::string keyword;
    std::vector<int> ports;
    bool operator==(const PortSelection&) const = default;
};

struct NetDevice {
    std::string id;  // UUID text; a new random one unless given
    std::string name;
    std::string ip;
    NetDeviceRole role = NetDeviceRole::other;
    bool snmp = false;
    std::string community = "public";
    int snmpPort = 161;
    std::string extraOIDs;
    bool alarmOnOffline = true;
    bool monitored = true;
    std::string notes;
    std::string templateID;
    std::optional<std::string> parentID;
    std::optional<int> vlan;
    PortSelection portSelection;
    MARole maRole = MARole::none;
    std::string hardware;
    std::string hardwareModel;
    bool nameFromDevice = true;

    NetDevice();
    bool operator==(const NetDevice&) const = default;
};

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

// The device's JSON object ("parentID" and "vlan" only when set); none when a strict key is wrong.
nlohmann::json toJSON(const NetDevice& device);
std::optional<NetDevice> netDeviceFromJSON(const nlohmann::json& json);

}  // namespace qv
