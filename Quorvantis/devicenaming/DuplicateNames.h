#pragma once
// Per configured device, the other devices that carry the same name but are other hardware: what a
// device list marks as a doubled name. Built on the name groups of DeviceNames::conflicts.
//
//   auto doubled = qv::duplicateNames(config.devices, sameHardware);
//   if (auto it = doubled.find(device.id); it != doubled.end()) showBadge(it->second);
#include <map>
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/devicenaming/NetDevice.h"

namespace qv {

// Device id -> the other members of its name group, in configuration order. Devices are grouped by
// their name key (DeviceNames::key; an empty key groups nothing); a group gets entries only when
// its members are not all one piece of hardware by `sameHardware`, and then every member gets one,
// listing all other members (also those on its own hardware).
std::map<std::string, std::vector<NetDevice>> duplicateNames(const std::vector<NetDevice>& devices,
                                                             const DeviceNames::SameHardware& sameHardware);

}  // namespace qv
