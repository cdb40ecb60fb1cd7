#include "Quorvantis/devicenaming/NetDevice.h"

#include "Quorvantis/base/NameTable.h"
#include "Quorvantis/base/UUIDText.h"
#include "platform/JSONFields.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace qv {
namespace {

constexpr std::array<std::pair<NetDeviceRole, std::string_view>, 9> roleTable{{
    {NetDeviceRole::node, "Node"},
    {NetDeviceRole::console, "Pult"},
    {NetDeviceRole::networkSwitch, "Switch"},
    {NetDeviceRole::robospot, "RoboSpot"},
    {NetDeviceRole::media, "Medienserver"},
    {NetDeviceRole::audio, "Audio / Dante"},
    {NetDeviceRole::video, "Video / NDI"},
    {NetDeviceRole::ups, "USV"},
    {NetDeviceRole::other, "Sonstiges"},
}};
constexpr std::array<std::string_view, 9> roleIcons{
    "point.3.connected.trianglepath.dotted", "slider.horizontal.below.rectangle", "network", "scope",
    "play.rectangle", "hifispeaker", "video", "minus.plus.batteryblock", "desktopcomputer"};
constexpr std::array<std::pair<MARole, std::string_view>, 3> maRoleTable{{
    {MARole::none, ""}, {MARole::master, "Master"}, {MARole::backup, "Backup"}}};
constexpr std::array<std::pair<PortSelection::Mode, std::string_view>, 4> modeTable{{
    {PortSelection::Mode::active, "active"},
    {PortSelection::Mode::described, "described"},
    {PortSelection::Mode::uplinks, "uplinks"},
    {PortSelection::Mode::manual, "manual"},
}};

// A UUID text in any case; written in the canonical upper-case form.
struct UUIDCodec {
    using Value = std::string;
    template <class Json>
    void encode(const std::string& value, Json& out) const {
        out = value;
    }
    template <class Json>
    bool decode(const Json& json, std::string& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        auto canonical = UUIDText::canonical(json.template get_ref<const std::string&>());
        if (!canonical) return false;
        out = *canonical;
        return true;
    }
};

const JSONFields<PortSelection>& portSelectionFields() {
    static const JSONFields<PortSelection> fields{
        {"mode", &PortSelection::mode, JSONEnum<PortSelection::Mode>(modeTable)},
        {"keyword", &PortSelection::keyword},
        {"ports", &PortSelection::ports},
    };
    return fields;
}

}  // namespace

std::string_view rawValue(NetDeviceRole role) { return nameIn(roleTable, role); }
std::optional<NetDeviceRole> netDeviceRole(std::string_view raw) { return valueIn(roleTable, raw); }
const std::vector<NetDeviceRole>& allNetDeviceRoles() {
    static const std::vector<NetDeviceRole> all = [] {
        std::vector<NetDeviceRole> list;
        for (const auto& entry : roleTable) list.push_back(entry.first);
        return list;
    }();
    return all;
}
std::string_view icon(NetDeviceRole role) { return roleIcons[static_cast<std::size_t>(role)]; }

std::string_view rawValue(MARole role) { return nameIn(maRoleTable, role); }
std::optional<MARole> maRole(std::string_view raw) { return valueIn(maRoleTable, raw); }

NetDevice::NetDevice() : id(UUIDText::random()) {}

const JSONFields<NetDevice>& netDeviceFields() {
    using R = JSONFieldRule;
    static const JSONFields<NetDevice> fields{
        {"id", &NetDevice::id, UUIDCodec{}, R::strict},
        {"name", &NetDevice::name, R::strict},
        {"ip", &NetDevice::ip, R::strict},
        {"role", &NetDevice::role, JSONEnum<NetDeviceRole>(roleTable), R::strict},
        {"snmp", &NetDevice::snmp, R::strict},
        {"community", &NetDevice::community, R::strict},
        {"snmpPort", &NetDevice::snmpPort, R::strict},
        {"extraOIDs", &NetDevice::extraOIDs, R::strict},
        {"alarmOnOffline", &NetDevice::alarmOnOffline, R::strict},
        {"monitored", &NetDevice::monitored},
        {"notes", &NetDevice::notes, R::strict},
        {"templateID", &NetDevice::templateID},
        {"parentID", &NetDevice::parentID, UUIDCodec{}},
        {"vlan", &NetDevice::vlan},
        {"portSelection", &NetDevice::portSelection, portSelectionFields()},
        {"maRole", &NetDevice::maRole, JSONEnum<MARole>(maRoleTable)},
        {"hardware", &NetDevice::hardware},
        {"hardwareModel", &NetDevice::hardwareModel},
        {"nameFromDevice", &NetDevice::nameFromDevice},
    };
    return fields;
}

nlohmann::json toJSON(const NetDevice& device) { return netDeviceFields().write<nlohmann::json>(device); }

std::optional<NetDevice> netDeviceFromJSON(const nlohmann::json& json) { return netDeviceFields().read(json); }

}  // namespace qv
