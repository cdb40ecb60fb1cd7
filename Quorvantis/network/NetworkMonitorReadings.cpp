// Rates and discard counters from two SNMP readings of the same device.
#include "Quorvantis/network/NetworkMonitor.h"

#include <cmath>
#include <unordered_map>

namespace qv {

namespace {

using ReadingPort = SwitchStatus::Port;

// Ports followed by link aggregations, by interface index; the first of a repeated index wins.
std::unordered_map<std::int64_t, const ReadingPort*> readingPortsByIndex(const SwitchStatus& status) {
    std::unordered_map<std::int64_t, const ReadingPort*> index;
    for (const auto* list : {&status.ports, &status.aggregates})
        for (const auto& port : *list) index.emplace(port.index, &port);
    return index;
}

double readingSeconds(Clock::WallTime later, Clock::WallTime earlier) { return toSeconds(later - earlier); }

constexpr double counter32 = 4294967296.0;

// Octets since the previous reading, or none. A counter that fell is taken as a 32-bit wrap only
// where a wrap is plausible: 32-bit counters, both uptimes known (an unknown uptime may hide a
// restart) and no more traffic than the port's speed allows in the time (counters that were
// cleared would give a huge wrapped delta).
std::optional<double> octetDelta(std::uint64_t now, std::uint64_t before, const SwitchStatus& reading,
                                 const SwitchStatus& previous, const ReadingPort& port, double seconds) {
    if (now >= before) return static_cast<double>(now - before);
    if (reading.usesHC || static_cast<double>(before) >= counter32) return std::nullopt;
    if (reading.uptime <= 0 || previous.uptime <= 0) return std::nullopt;
    const double wrapped = static_cast<double>(now) + counter32 - static_cast<double>(before);
    const double limit = port.speedMbit > 0 ? port.speedMbit * 125000.0 * std::max(seconds, 1.0) : counter32 / 2;
    if (wrapped > limit) return std::nullopt;
    return wrapped;
}

void clearDiscardFields(ReadingPort& port) {
    port.inDiscards.reset();
    port.outDiscards.reset();
    port.outErrors.reset();
    port.discardsTime.reset();
    port.discardsPerMin.reset();
    port.outErrorsPerMin.reset();
}

}  // namespace

bool NetworkMonitor::restartedForRates(const SwitchStatus& reading, const SwitchStatus& previous) {
    return previous.uptime > 0 && reading.uptime > 0 && reading.time > previous.time &&
           reading.uptime + 5 < previous.uptime;
}

bool NetworkMonitor::restartedForDiscards(const SwitchStatus& reading, const SwitchStatus& previous) {
    return previous.uptime > 0 && reading.uptime + 5 < previous.uptime && reading.time > previous.time;
}

void NetworkMonitor::updateRates(DeviceState& state, const SwitchStatus& reading, const SwitchStatus& previous) {
    const auto before = readingPortsByIndex(previous);
    const bool restart = restartedForRates(reading, previous);
    for (const auto* list : {&reading.ports, &reading.aggregates}) {
        for (const auto& port : *list) {
            const auto found = before.find(port.index);
            if (found == before.end()) continue;
            const ReadingPort& old = *found->second;
            const int key = static_cast<int>(port.index);
            if (!port.up) state.portRates.erase(key);
            if (port.countersTime && old.countersTime && *port.countersTime > *old.countersTime && !restart) {
                const double seconds = readingSeconds(*port.countersTime, *old.countersTime);
                const auto in = octetDelta(port.inOctets, old.inOctets, reading, previous, port, seconds);
                const auto out = octetDelta(port.outOctets, old.outOctets, reading, previous, port, seconds);
                if (in && out) {
                    const double dt = std::max(seconds, 1.0);
                    state.portRates[key] = {8 * *in / dt, 8 * *out / dt};
                }
            }
            if (port.multicastTime && old.multicastTime && *port.multicastTime > *old.multicastTime &&
                port.inMulticast >= old.inMulticast && port.outMulticast >= old.outMulticast &&
                !(port.inMulticast == 0 && port.outMulticast == 0)) {
                const double dt = std::max(readingSeconds(*port.multicastTime, *old.multicastTime), 1.0);
                state.multicastRates[key] = {static_cast<double>(port.inMulticast - old.inMulticast) / dt,
                                             static_cast<double>(port.outMulticast - old.outMulticast) / dt};
            }
        }
    }
}

void NetworkMonitor::carryDiscards(SwitchStatus& reading, const SwitchStatus& previous) {
    const auto before = readingPortsByIndex(previous);
    for (auto* list : {&reading.ports, &reading.aggregates}) {
        for (auto& port : *list) {
            if (!port.up) {
                clearDiscardFields(port);
                continue;
            }
            const auto found = before.find(port.index);
            if (found == before.end() || !found->second->discardsTime) continue;
            const ReadingPort& old = *found->second;
            if (!port.discardsTime) {
                port.inDiscards = old.inDiscards;
                port.outDiscards = old.outDiscards;
                port.outErrors = old.outErrors;
                port.discardsTime = old.discardsTime;
                port.discardsPerMin = old.discardsPerMin;
                port.outErrorsPerMin = old.outErrorsPerMin;
                continue;
            }
            if (*port.discardsTime <= *old.discardsTime) continue;
            const double factor = 60 / std::max(readingSeconds(*port.discardsTime, *old.discardsTime), 1.0);
            std::optional<double> sum;
            bool broken = false;
            for (const auto& [now, then] : {std::pair{port.inDiscards, old.inDiscards},
                                            std::pair{port.outDiscards, old.outDiscards}}) {
                if (!now) continue;
                if (!then || *now < *then) {
                    broken = true;
                    continue;
                }
                sum = sum.value_or(0) + static_cast<double>(*now - *then);
            }
            port.discardsPerMin = broken || !sum ? std::nullopt : std::optional<double>(factor * *sum);
            port.outErrorsPerMin.reset();
            if (port.outErrors && old.outErrors && *port.outErrors >= *old.outErrors)
                port.outErrorsPerMin = factor * static_cast<double>(*port.outErrors - *old.outErrors);
        }
    }
}

void NetworkMonitor::resetDiscards(SwitchStatus& reading) {
    for (auto* list : {&reading.ports, &reading.aggregates}) {
        for (auto& port : *list) {
            if (!port.discardsTime || *port.discardsTime != reading.time) clearDiscardFields(port);
            port.discardsPerMin.reset();
            port.outErrorsPerMin.reset();
        }
    }
}

}  // namespace qv
