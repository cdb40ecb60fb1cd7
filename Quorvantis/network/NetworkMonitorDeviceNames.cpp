#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

std::map<std::string, std::vector<NetDevice>> NetworkMonitor::duplicateNames() const {
    return DeviceNames::duplicates(config_.devices,
                                   [this](const NetDevice& a, const NetDevice& b) { return sameHardware(a, b); });
}

std::optional<ReportedName> NetworkMonitor::reportedName(const NetDevice& device, Clock::WallTime) const {
    if (device.ip.empty()) return std::nullopt;
    for (const auto& station : maStations_)
        if (station.ip == device.ip) {
            if (auto name = DeviceNames::clean(station.info.stationName.value_or(""))) return ReportedName{*name, "MA-Net"};
            return std::nullopt;
        }
    const auto state = states_.find(device.id);
    if (state == states_.end() || !state->second.snmp) return std::nullopt;
    const auto name = DeviceNames::clean(state->second.snmp->name);
    if (!name || *name == device.ip) return std::nullopt;
    return ReportedName{*name, "SNMP"};
}

}  // namespace qv
