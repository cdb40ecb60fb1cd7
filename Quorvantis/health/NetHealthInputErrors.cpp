// Input errors per port against the rate the port normally shows, the live samples of the port
// views, and the port problems of ports a device no longer reports.
#include "Quorvantis/health/NetHealth.h"

#include "Quorvantis/health/SwitchProblems.h"

namespace qv {

void NetHealth::observeInputErrors(const NetDevice& device, const SwitchStatus::Port& port, const std::string& portKey,
                                   std::uint64_t newErrors, double seconds) {
    if (!(seconds > 0)) return;
    const std::string key = "port/" + portKey + "/err";
    auto& trend = errTrend_[portKey];
    const auto active = trend.step(newErrors, seconds, config_.portErrorsPerPoll, problem(key) != nullptr);
    if (!active) return;
    set(SwitchProblems::inputErrors({device.id, device.name, device.monitored}, portKey,
                                    SwitchProblems::portLabel(port.name, port.alias), *active, trend.lastRate,
                                    [this, portKey]() -> std::optional<double> {
                                        const auto found = errTrend_.find(portKey);
                                        return found == errTrend_.end() ? std::nullopt : found->second.learnedRate;
                                    }));
}

std::vector<NetHealth::PortSample> NetHealth::livePort(const std::string& portKey) const {
    const auto found = liveSamples_.find(portKey);
    if (found == liveSamples_.end()) return {};
    return {found->second.begin(), found->second.end()};
}

// A port the device stopped reporting (a removed module, a renumbered stack) would otherwise keep
// its problems open for ever: they close now, and its tables go.
void NetHealth::clearVanishedPorts(const NetDevice& device, const SwitchStatus& status) {
    std::set<std::string> reported;
    for (const auto& port : status.ports) reported.insert(device.id + "/" + std::to_string(port.index));
    const std::string prefix = "port/" + device.id + "/";
    std::vector<std::string> gone;
    const auto check = [&](const std::string& key) {
        if (key.rfind(prefix, 0) != 0) return;
        const auto slash = key.find('/', prefix.size());
        if (slash != std::string::npos && !reported.count(key.substr(5, slash - 5))) gone.push_back(key);
    };
    for (const auto& p : problems_) check(p.id);
    for (auto it = pending_.lower_bound(prefix); it != pending_.end() && it->first.rfind(prefix, 0) == 0; ++it)
        check(it->first);
    const ProblemDevice subject{device.id, device.name, device.monitored};
    for (const auto& key : gone) set(ProblemCall::forDevice(key, subject, false, NetSeverity::warning, 0, 0));
    const auto vanished = [&](const auto& table) {
        const std::string own = device.id + "/";
        std::vector<std::string> keys;
        for (auto it = table.lower_bound(own); it != table.end() && it->first.rfind(own, 0) == 0; ++it)
            if (!reported.count(it->first)) keys.push_back(it->first);
        return keys;
    };
    for (const auto& pk : vanished(portLast_)) {
        portLast_.erase(pk);
        portFlaps_.erase(pk);
        portDownWatch_.erase(pk);
        portDownFrozen_.erase(pk);
        observations_.portDownTarget.erase(pk);
        errTrend_.erase(pk);
        lastSpeed_.erase(pk);
    }
}

}  // namespace qv
