#pragma once
// One device of the show network as the monitor's configuration stores it, with its role, its
// role in the MA session and the switch ports watched on it. The naming rules and the device
// catalogue work on it, the network monitor keeps a list of them in its configuration.
//
//   auto device = qv::netDeviceFromJSON(stored);   // none when a strict key has the wrong type
//   if (device && device->role == qv::NetDeviceRole::console) watchConsole(*device);
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

template <class T>
class JSONFields;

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

// The device's JSON object ("parentID" and "vlan" only when set); none when a strict key is wrong.
nlohmann::json toJSON(const NetDevice& device);
std::optional<NetDevice> netDeviceFromJSON(const nlohmann::json& json);

// The device's field table, for records that hold devices (the configuration's "devices").
const JSONFields<NetDevice>& netDeviceFields();

}  // namespace qv
