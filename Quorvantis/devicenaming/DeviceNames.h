#pragma once
// Names that devices announce about themselves, made fit to be shown and stored, and the rules that
// compare names and readings: which configured names several pieces of hardware share.
//
//   auto name = qv::DeviceNames::clean("  FOH Main ");   // "FOH Main"
//   qv::DeviceNames::key("Bühne Links");                 // "buhnelinks"
//   auto groups = qv::DeviceNames::conflicts(devices, sameHardware);
//   auto text = qv::DeviceNames::conflictText(groups.at("foh"));
//   // "Name „FOH“ zweimal vergeben: 10.0.0.5 (+1 weitere Adresse), 10.0.0.20"
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/snmpdevices/SwitchStatus.h"
#include "Quorvantis/devicenaming/NetDevice.h"

namespace qv {

struct DeviceNames {
    // Devices on one piece of hardware, in address order.
    using HardwareGroup = std::vector<NetDevice>;
    using SameHardware = std::function<bool(const NetDevice&, const NetDevice&)>;

    // Trimmed of white space at both ends; none when the result is empty, longer than 64
    // characters, not UTF-8, or holds a control, format, line or paragraph separator, surrogate,
    // private-use or unassigned character.
    static std::optional<std::string> clean(const std::string& name);
    // The name key: lower case, no diacritics, only letters and digits ("FOH-Switch 2" -> "fohswitch2").
    static std::string key(const std::string& text);
    // The serial's name key, or none for placeholders, keys shorter than 4 or of one repeated character.
    static std::optional<std::string> usableSerial(const std::string& serial);
    // Whether two SNMP readings come from one device: equal usable serials, else equal system names
    // and port lists with a shared port address or agent start times at most 5 s apart.
    static bool sameSNMPDevice(const SwitchStatus& a, const SwitchStatus& b);
    // Name key -> the hardware groups carrying it, only for names given on two or more pieces of
    // hardware. Devices inside a group and the groups are in numeric address order.
    static std::map<std::string, std::vector<HardwareGroup>> conflicts(const std::vector<NetDevice>& devices,
                                                                      const SameHardware& sameHardware);
    // The German text of one conflicting name's groups (at least one group, the first not empty).
    static std::string conflictText(const std::vector<HardwareGroup>& groups);
    // Device id -> the other members of its name group, in configuration order: what a device list
    // marks as a doubled name. A group gets entries only when its members are not all one piece of
    // hardware by `sameHardware`, and then every member gets one, listing all other members (also
    // those on its own hardware); an empty name key groups nothing.
    static std::map<std::string, std::vector<NetDevice>> duplicates(const std::vector<NetDevice>& devices,
                                                                    const SameHardware& sameHardware);
};

}  // namespace qv
