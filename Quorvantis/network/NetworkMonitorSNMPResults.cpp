// The last phase of an SNMP round: the results applied in job order to the live device states,
// with port and multicast rates, discard counters, the reading checks and the pause bookkeeping.
// It runs in one go on the main queue, so nothing sees a half-applied round.
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/SNMPJob.h"
#include "Quorvantis/network/UIThrottle.h"

namespace qv {

void NetworkMonitor::applySNMPResults(const std::vector<SNMPJob>& jobs, std::map<std::string, SNMPResult>& results) {
    bool topologiesChanged = false;
    for (const auto& job : jobs) {
        const auto& id = job.device.id;
        const auto found = results.find(id);
        if (found == results.end()) continue;
        SNMPResult& result = found->second;
        DeviceState state;
        if (const auto existing = states_.find(id); existing != states_.end()) state = existing->second;

        if (result.isUPS) {
            // A silent UPS is paused like any silent device, so it cannot hold up every round.
            if (!result.ups) {
                state.snmpError = result.error;
                noteSNMP(job.device, false, job.mode, state);
            } else {
                checkUPS(job.device, *result.ups, state.ups);
                state.ups = std::move(*result.ups);
                state.snmpError.reset();
                noteSNMP(job.device, true, job.mode, state);
            }
        } else if (!result.status) {
            state.snmpError = result.error;
            noteSNMP(job.device, false, job.mode, state);
        } else {
            SwitchStatus& reading = *result.status;
            if (!job.previous) snmpFullRead_[id] = clock().now();
            reading.fans = checkFans(id, std::move(reading.fans));
            noteHardware(job.device, reading);
            if (state.snmp) updateRates(state, reading, *state.snmp);
            if (state.snmp && !restartedForDiscards(reading, *state.snmp))
                carryDiscards(reading, *state.snmp);
            else
                resetDiscards(reading);
            // Before the new state is stored: the check compares with the previous reading.
            checkSwitch(job.device, reading, state.portRates);
            if (const auto& observe = HealthHandoff::shared().observeMulticast)
                observe(job.device, reading, state.multicastRates);
            state.snmp = std::move(reading);
            state.snmpError.reset();
            if (result.topology) {
                topologies_[id] = std::move(*result.topology);
                topologiesChanged = true;
            }
            noteSNMP(job.device, true, job.mode, state);
        }
        states_[id] = std::move(state);
        ui().note("states", uiSignature(states_), clock().now());
    }
    if (topologiesChanged) announceChange();
}

}  // namespace qv
