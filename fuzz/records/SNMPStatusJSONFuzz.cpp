// The stored and mirrored SNMP readings: switch status, UPS status, host health and switch
// topology, with dates in both forms.

#include "NetCore/snmpdevices/HostHealth.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    SwitchStatus status;
    status.name = "core-sw1";
    status.ports.emplace_back(1, "ge-0/0/1", "Bühne", true, true, 1000, 123456789, 987654321, 3);
    status.ports.back().vlans = {1, 10, 20};
    status.ports.back().tagged = {10, 20};
    status.cpuCores = std::vector<double>{12.5, 3};
    UPSStatus ups;
    ups.model = "Eaton 9PX";
    ups.charge = 87;
    ups.inputVoltage = {230.1, 229.8, 231};
    HostHealth health;
    health.clockOffset = 0.25;
    SwitchTopology topology;
    topology.macPorts["00:11:22:33:44:55"] = 3;
    topology.neighbors.push_back({3, "sw2", "ge-0/0/48", "00:aa:bb:cc:dd:ee", "10.0.0.2"});
    return {bytes(status.toJSON().dump()), bytes(status.toJSON(ReadingDates::unixSeconds).dump()),
            bytes(ups.toJSON().dump()), bytes(health.toJSON().dump()), bytes(topology.toJSON().dump())};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    for (const auto dates : {ReadingDates::referenceSeconds, ReadingDates::unixSeconds}) {
        qv::fuzz::requireRoundTrip(
            *json, [dates](const nlohmann::json& j) { return SwitchStatus::fromJSON(j, dates); },
            [dates](const SwitchStatus& s) { return s.toJSON(dates); }, "Switch-Status: Hin- und Rückweg");
        qv::fuzz::requireRoundTrip(
            *json, [dates](const nlohmann::json& j) { return UPSStatus::fromJSON(j, dates); },
            [dates](const UPSStatus& s) { return s.toJSON(dates); }, "USV-Status: Hin- und Rückweg");
        qv::fuzz::requireRoundTrip(
            *json, [dates](const nlohmann::json& j) { return SwitchTopology::fromJSON(j, dates); },
            [dates](const SwitchTopology& s) { return s.toJSON(dates); }, "Switch-Topologie: Hin- und Rückweg");
    }
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return HostHealth::fromJSON(j); },
        [](const HostHealth& h) { return h.toJSON(); }, "Host-Zustand: Hin- und Rückweg");
    require(SwitchStatus::fromJSON(*json).has_value() == json->is_object(), "Switch-Status: jedes Objekt wird gelesen");
    return 0;
}
