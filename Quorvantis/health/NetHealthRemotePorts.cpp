// The per-port live history of a client, fed from the switch readings the server mirrors.
#include "Quorvantis/health/NetHealth.h"

namespace qv {

void NetHealth::noteRemotePorts(const std::string& deviceID, const SwitchStatus& status,
                                const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                                const DeviceState::RateMap& multicast) {
    // The part is fetched more often than the server polls: a reading that is not newer is the same one.
    if (previous && status.time <= previous->time) return;
    const auto now = clock().now();
    for (const auto& port : status.ports) {
        const auto rate = rates.find(static_cast<int>(port.index));
        if (rate == rates.end()) continue;
        double newErrors = 0;
        if (previous) {
            const auto before = std::find_if(previous->ports.begin(), previous->ports.end(),
                                             [&](const SwitchStatus::Port& p) { return p.index == port.index; });
            if (before != previous->ports.end() && port.errors >= before->errors)
                newErrors = static_cast<double>(port.errors - before->errors);
        }
        std::optional<double> mcPps;
        if (const auto mc = multicast.find(static_cast<int>(port.index)); mc != multicast.end()) mcPps = mc->second.second;
        auto& samples = liveSamples_[deviceID + "/" + std::to_string(port.index)];
        samples.push_back({status.time, rate->second.first / 1e6, rate->second.second / 1e6, mcPps, newErrors});
        while (!samples.empty() && toSeconds(now - samples.front().date) > 3600.0) samples.pop_front();
    }
    changed();
}

}  // namespace qv
