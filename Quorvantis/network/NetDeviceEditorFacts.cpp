#include "Quorvantis/network/NetDeviceEditorFacts.h"

#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

std::optional<ReportedName> NetDeviceEditorFacts::reportedName(const NetworkMonitor& net, const NetDevice& device,
                                                                Clock::WallTime) {
    if (device.ip.empty()) return std::nullopt;
    for (const auto& station : net.maStations())
        if (station.ip == device.ip) {
            if (auto name = DeviceNames::clean(station.info.stationName.value_or("")))
                return ReportedName{*name, "MA-Net"};
            return std::nullopt;
        }
    const auto state = net.states().find(device.id);
    if (state == net.states().end() || !state->second.snmp) return std::nullopt;
    const auto name = DeviceNames::clean(state->second.snmp->name);
    if (!name || *name == device.ip) return std::nullopt;
    return ReportedName{*name, "SNMP"};
}

NetDeviceEditorFacts NetDeviceEditorFacts::of(const NetworkMonitor& net, const NetDevice& device, Clock::WallTime now) {
    NetDeviceEditorFacts facts;
    facts.reported = reportedName(net, device, now);
    facts.adapterText = net.interfaceNameForIP(device.ip);
    facts.devices = net.config().devices;
    return facts;
}

}  // namespace qv
