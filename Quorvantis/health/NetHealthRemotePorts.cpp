// A client polls no switch itself: the port views' live samples come from the readings and rates
// of the server's SNMP part.
#include "Quorvantis/health/NetHealth.h"

namespace qv {

void NetHealth::noteRemotePorts(const std::string& deviceID, const SwitchStatus& reading,
                                const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                                const DeviceState::RateMap& multicast) {
    // The same part applied again carries the same reading: one sample per reading.
    if (previous && reading.time <= previous->time) return;
    for (const auto& port : reading.ports) {
        const auto rate = rates.find(static_cast<int>(port.index));
        if (rate == rates.end()) continue;
        std::optional<double> mcPps;
        if (const auto mc = multicast.find(static_cast<int>(port.index)); mc != multicast.end()) mcPps = mc->second.second;
        double errors = 0;
        if (previous)
            for (const auto& before : previous->ports)
                if (before.index == port.index && port.errors >= before.errors)
                    errors = static_cast<double>(port.errors - before.errors);
        auto& samples = liveSamples_[deviceID + "/" + std::to_string(port.index)];
        samples.push_back({reading.time, rate->second.first / 1e6, rate->second.second / 1e6, mcPps, errors});
        while (!samples.empty() && toSeconds(reading.time - samples.front().date) > 3600.0) samples.pop_front();
    }
    changed();
}

}  // namespace qv
