// The port checks of one SNMP poll: link flapping, links that went down, speed drops and
// utilisation, with the port series and the spanning-tree changes in the event log.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cctype>

#include "Quorvantis/health/ProblemNumbers.h"
#include "Quorvantis/health/SwitchProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

double portSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

std::string portLowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

double NetHealth::portDownDelay = 15;

std::optional<std::string> NetHealth::neighborMatch(const std::string& neighbor,
                                                    const std::vector<std::pair<std::string, std::string>>& devices) {
    const std::string n = portLowered(neighbor);
    const std::string enders = "(),.:;";
    std::optional<std::string> best;
    std::size_t bestLength = 0;
    for (const auto& [name, id] : devices) {
        const std::string d = portLowered(name);
        if (d.empty() || (best && d.size() <= bestLength)) continue;
        for (auto at = n.find(d); at != std::string::npos; at = n.find(d, at + 1)) {
            const bool startOK = at == 0 || std::isspace(static_cast<unsigned char>(n[at - 1]));
            const std::size_t end = at + d.size();
            const bool endOK = end == n.size() || std::isspace(static_cast<unsigned char>(n[end])) ||
                               enders.find(n[end]) != std::string::npos;
            if (startOK && endOK) {
                best = id;
                bestLength = d.size();
                break;
            }
        }
    }
    return best;
}

void NetHealth::observePorts(const NetDevice& device, const SwitchStatus& status,
                             const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates) {
    const Time now = clock().now();
    const ProblemDevice subject{device.id, device.name, device.monitored};
    for (const auto& port : status.ports) {
        const std::string pk = SwitchProblems::portKey(subject, static_cast<long>(port.index));
        const PortMemory last = portLast_.count(pk) ? portLast_.at(pk) : PortMemory{port.up, port.errors, 0};
        const SwitchStatus::Port* prev = nullptr;
        if (previous)
            for (const auto& p : previous->ports)
                if (p.index == port.index) {
                    prev = &p;
                    break;
                }

        if (prev && prev->up != port.up) portFlaps_[pk].push_back(now);
        std::size_t flaps = 0;
        if (const auto found = portFlaps_.find(pk); found != portFlaps_.end()) {
            std::erase_if(found->second, [&](Time t) { return portSecondsBetween(t, now) >= 300.0; });
            flaps = found->second.size();
        }
        auto flap = ProblemCall::forDevice("port/" + pk + "/flap", subject,
                                           static_cast<int>(flaps) >= config_.flapCount, NetSeverity::average, 0, 300);
        flap.text = [name = port.name, flaps] {
            return "Port " + name + " flattert (" + std::to_string(flaps) + "× Link-Wechsel in 5 min) – Kabel/Stecker prüfen";
        };
        set(flap);

        const auto rate = rates.find(static_cast<int>(port.index));
        const bool hasRate = rate != rates.end();
        if (hasRate && rate->second.first + rate->second.second > 50000) portActiveAt_[pk] = now;

        // A link that went down is watched when it is known to carry something.
        if (!port.up && prev && prev->up && !portDownWatch_.count(pk)) {
            std::optional<std::string> label;
            const auto behind = observations_.portDevices.find(pk);
            const auto active = portActiveAt_.find(pk);
            if (!port.alias.empty())
                label = port.alias;
            else if (prev->neighbor)
                label = *prev->neighbor;
            else if (behind != observations_.portDevices.end())
                label = behind->second.name;
            else if (active != portActiveAt_.end() && portSecondsBetween(active->second, now) < 3600.0)
                label = "";
            if (label) {
                portDownWatch_[pk] = *label;
                std::vector<std::pair<std::string, std::string>> monitored;
                std::set<std::string> switchNames;
                if (net_)
                    for (const auto& d : net_->config().devices) {
                        if (d.monitored) monitored.emplace_back(d.name, d.id);
                        if (d.role == NetDeviceRole::networkSwitch) switchNames.insert(portLowered(d.name));
                    }
                if (behind != observations_.portDevices.end())
                    observations_.portDownTarget[pk] = behind->second.id;
                else if (const auto match = prev->neighbor ? neighborMatch(*prev->neighbor, monitored) : std::nullopt)
                    observations_.portDownTarget[pk] = *match;
                else
                    observations_.portDownTarget.erase(pk);
                portDownFrozen_[pk] = portDownSeverity(prev->neighbor, switchNames) == NetSeverity::high
                                          ? NetSeverity::high
                                          : NetSeverity::average;
            }
        }
        if (const auto watch = portDownWatch_.find(pk); watch != portDownWatch_.end()) {
            const auto frozen = portDownFrozen_.find(pk);
            auto down = SwitchProblems::linkDown(subject, pk, SwitchProblems::portLabel(port.name, watch->second),
                                                 !port.up,
                                                 frozen == portDownFrozen_.end() ? std::nullopt : std::optional(frozen->second));
            down.delay = portDownDelay;
            set(down);
            if (port.up) {
                portDownWatch_.erase(pk);
                portDownFrozen_.erase(pk);
                observations_.portDownTarget.erase(pk);
            }
        }

        int maxSpeed = last.maxSpeed;
        if (port.up) {
            if (config_.speedCheck) {
                maxSpeed = std::max(last.maxSpeed, port.speedMbit);
                auto speed = ProblemCall::forDevice("port/" + pk + "/speed", subject,
                                                    port.speedMbit > 0 && port.speedMbit < maxSpeed,
                                                    NetSeverity::average, 20, 0);
                speed.text = [name = port.name, now = port.speedMbit, maxSpeed] {
                    return "Port " + name + " nur " + speedText(now) + " (vorher " + speedText(maxSpeed) +
                           ") – Kabel prüfen oder bestätigen";
                };
                set(speed);
            }
            const std::uint64_t newErrors = prev && port.errors >= last.errors ? port.errors - last.errors : 0;
            observeInputErrors(device, port, pk, newErrors, prev ? toSeconds(status.time - previous->time) : 0.0);
            if (hasRate && port.speedMbit > 0) {
                const double utilisation =
                    std::max(rate->second.first, rate->second.second) / (port.speedMbit * 1e6) * 100.0;
                auto util = ProblemCall::forDevice("port/" + pk + "/util", subject,
                                                   utilisation >= config_.portUtilPercent, NetSeverity::warning, 60, 60);
                util.text = [name = port.name, utilisation] {
                    return "Port " + name + " zu " + ProblemNumbers::fixed(utilisation, 0) + " % ausgelastet";
                };
                set(util);
                record("pin/" + pk, rate->second.first / 1e6);
                record("pout/" + pk, rate->second.second / 1e6);
                record("putil/" + pk, utilisation);
            }
            record("perr/" + pk, static_cast<double>(newErrors));
            if (hasRate) {
                auto& samples = liveSamples_[pk];
                samples.push_back({now, rate->second.first / 1e6, rate->second.second / 1e6, std::nullopt,
                                   static_cast<double>(newErrors)});
                while (!samples.empty() && portSecondsBetween(samples.front().date, now) > 3600.0) samples.pop_front();
            }
        }
        portLast_[pk] = PortMemory{port.up, port.errors, maxSpeed};

        if (prev && prev->stpState && port.stpState && *prev->stpState != *port.stpState &&
            (*prev->stpState == 5 || *port.stpState == 5) && net_)
            net_->log(NetEvent::Level::info,
                      device.name + ": Port " + port.name + " Spanning Tree " +
                          (*port.stpState == 5 ? "leitet jetzt weiter" : "blockiert jetzt") + " (Topologie-Änderung)",
                      "Netzwerk");
    }
}

void NetHealth::observeMulticast(const NetDevice& device, const SwitchStatus& status, const DeviceState::RateMap& rates) {
    const ProblemDevice subject{device.id, device.name, device.monitored};
    for (const auto& port : status.ports) {
        const auto rate = rates.find(static_cast<int>(port.index));
        if (rate == rates.end()) continue;  // no rate: its problem stays as it is
        const std::string pk = SwitchProblems::portKey(subject, static_cast<long>(port.index));
        const double outPps = rate->second.second;
        record("mc/" + pk, outPps);
        // The live sample this poll wrote carries the multicast rate too.
        if (const auto samples = liveSamples_.find(pk); samples != liveSamples_.end() && !samples->second.empty() &&
                                                         portSecondsBetween(samples->second.back().date, clock().now()) < 5.0)
            samples->second.back().mcPps = outPps;
        auto call = ProblemCall::forDevice("port/" + pk + "/mcast", subject,
                                           port.up && outPps >= config_.multicastPPS, NetSeverity::warning, 30, 60);
        call.text = [name = port.name, outPps] {
            return "Port " + name + " sendet " + ProblemNumbers::fixed(outPps, 0) +
                   " Multicast-Pakete/s – IGMP-Snooping/Querier prüfen";
        };
        set(call);
    }
}

}  // namespace qv
