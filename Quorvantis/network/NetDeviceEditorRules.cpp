#include "Quorvantis/network/NetDeviceEditorRules.h"

#include <charconv>
#include <cmath>
#include <string>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/base/NetSeverity.h"
#include "Quorvantis/devicenaming/DeviceTemplate.h"

namespace qv {

namespace {

enum class Field { templateID, role, name };

// The template fills in what it knows; an unknown id ("Ohne Vorlage") changes nothing else.
void templateRule(NetDevice& device) {
    const DeviceTemplate* chosen = DeviceTemplate::find(device.templateID);
    if (!chosen) return;
    device.role = chosen->role;
    device.snmp = chosen->snmp;
    if (!chosen->extraOIDs.empty()) device.extraOIDs = chosen->extraOIDs;
    if (device.name.empty()) device.name = chosen->name;
}

// Switches and UPS units are read over SNMP.
void roleRule(NetDevice& device) {
    if (device.role == NetDeviceRole::networkSwitch || device.role == NetDeviceRole::ups) device.snmp = true;
}

// A name the user types that differs from the reported one ends the following.
void nameRule(NetDevice& device, bool typed, const std::optional<ReportedName>& reported) {
    if (!typed || !device.nameFromDevice || !reported) return;
    if (reported->name != device.name) device.nameFromDevice = false;
}

// The whole part of a finite value (the fraction cut off), as text.
std::string wholePart(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return "–";
    return std::to_string(static_cast<long long>(value));
}

}  // namespace

void NetDeviceEditorRules::apply(NetDevice& device, const NetDevice& before, bool nameTyped,
                                 const std::optional<ReportedName>& reported) {
    bool pending[3] = {device.templateID != before.templateID, device.role != before.role, device.name != before.name};
    bool typed = nameTyped;
    // Each rule can only start rules after it, so one pass in rule order runs every rule due.
    for (int field = 0; field < 3; ++field) {
        if (!pending[field]) continue;
        const NetDevice previous = device;
        switch (static_cast<Field>(field)) {
            case Field::templateID: templateRule(device); break;
            case Field::role: roleRule(device); break;
            case Field::name: nameRule(device, typed, reported); break;
        }
        if (device.role != previous.role) pending[static_cast<int>(Field::role)] = true;
        if (device.name != previous.name) {
            pending[static_cast<int>(Field::name)] = true;
            typed = false;  // a rule filled it in, nobody typed it
        }
    }
}

bool NetDeviceEditorRules::canSave(const NetDevice& device) {
    if (device.name.empty() || !NetInterface::ipToUInt32(device.ip)) return false;
    if (!validPort(device.snmpPort)) return false;
    return validVLAN(device.vlan);
}

std::string NetDeviceEditorRules::templateSummary(const DeviceTemplate& deviceTemplate) {
    std::vector<std::string> pieces;
    pieces.push_back("Ausfall: " + std::string(label(deviceTemplate.offline)));
    if (deviceTemplate.latencyMs) pieces.push_back("Ping ≤ " + wholePart(*deviceTemplate.latencyMs) + " ms");
    if (deviceTemplate.lossPercent) pieces.push_back("Verlust ≤ " + wholePart(*deviceTemplate.lossPercent) + " %");
    if (!deviceTemplate.vlanHint.empty()) pieces.push_back("typisches Netz: " + deviceTemplate.vlanHint);
    pieces.push_back(deviceTemplate.hint);
    std::string out;
    for (const auto& piece : pieces) {
        if (piece.empty()) continue;
        if (!out.empty()) out += " · ";
        out += piece;
    }
    return out;
}

bool NetDeviceEditorRules::offersMARole(std::string_view templateID) {
    return templateID.starts_with("ma") && templateID != "ma-switch";
}

std::string NetDeviceEditorRules::maRoleTitle(MARole role) {
    switch (role) {
        case MARole::master: return "Master";
        case MARole::backup: return "Backup";
        case MARole::none: break;
    }
    return "keine";
}

std::optional<std::string> NetDeviceEditorRules::reportedNameLine(const NetDevice& device,
                                                                   const std::optional<ReportedName>& reported) {
    if (!reported) return std::nullopt;
    std::string line = "Meldet sich als „" + reported->name + "“ (" + reported->source + ")";
    if (!device.nameFromDevice) return line + " – eigener Name bleibt";
    if (reported->name != device.name) return line + " – wird übernommen";
    return line;
}

std::string NetDeviceEditorRules::networkFooter(const NetDevice& device, const std::string& adapterText) {
    return "Netz: " + (device.ip.empty() ? std::string("–") : adapterText);
}

std::vector<NetDeviceEditorRules::ParentEntry> NetDeviceEditorRules::parentEntries(
    const NetDevice& device, const std::vector<NetDevice>& devices, const std::optional<std::string>& autoParentID) {
    std::string automatic = "automatisch (Netzwerkkarte)";
    if (autoParentID)
        for (const auto& other : devices)
            if (other.id == *autoParentID) {
                automatic = "automatisch (" + other.name + ")";
                break;
            }
    std::vector<ParentEntry> entries{{std::nullopt, automatic}};
    for (const auto& other : devices)
        if (other.id != device.id) entries.push_back({other.id, other.name});
    return entries;
}

std::optional<NetDeviceEditorRules::DetectedVLAN> NetDeviceEditorRules::detectedVLAN(const NetDevice& device,
                                                                                       const std::optional<int>& detected) {
    if (!detected) return std::nullopt;
    return DetectedVLAN{"erkannt: " + std::to_string(*detected), device.vlan.has_value() && *device.vlan != *detected};
}

std::optional<int> NetDeviceEditorRules::wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string NetDeviceEditorRules::numberText(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

}  // namespace qv
