// The SNMP round: which devices are due and how (full read, quick refresh, topology), the jobs run
// six at a time off the main queue, each with its own client, and the pause of silent devices.
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/TopologyReader.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/SNMPJob.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <exception>

namespace qv {

namespace {

constexpr std::size_t snmpBatchSize = 6;
constexpr double snmpTimeout = 1.5;
constexpr int snmpRetries = 1;
constexpr double fullReadAge = 300;

// Six blocking exchanges at once need six threads; the global pool has fewer.
WorkerPool& snmpJobPool() {
    static WorkerPool pool(snmpBatchSize, "net.snmp");
    return pool;
}

NetworkMonitor::SNMPResult runSNMPJobOffMain(const NetworkMonitor::SNMPJob& job) {
    NetworkMonitor::SNMPResult result;
    const auto port = static_cast<std::uint16_t>(std::clamp(job.device.snmpPort, 0, 65535));
    const SNMPClient client(job.device.ip, job.device.community, snmpTimeout, snmpRetries, port);
    result.isUPS = job.device.role == NetDeviceRole::ups;
    try {
        if (result.isUPS) {
            result.ups = UPSReader::read(client);
            return result;
        }
        result.status = job.previous ? SwitchReader::refresh(client, *job.previous, job.multicast)
                                     : SwitchReader::read(client, job.extra);
    } catch (const std::exception& error) {
        result.error = error.what();
        return result;
    }
    if (job.topology) {
        try {
            result.topology = TopologyReader::read(client);
        } catch (const std::exception&) {
            // A failed topology read is dropped; the reading of the same job stands.
        }
    }
    return result;
}

}  // namespace

NetworkMonitor::SNMPMode NetworkMonitor::snmpMode(const NetDevice& device) const {
    if (device.snmp) return SNMPMode::explicitly;
    if (device.role == NetDeviceRole::ups) return SNMPMode::off;
    if (config_.snmpAll) return SNMPMode::automatic;
    if (!config_.snmpAutoLighting) return SNMPMode::off;
    const DeviceTemplate* kind = DeviceTemplate::find(device.templateID);
    if (kind && kind->group == "Licht") return kind->snmp ? SNMPMode::automatic : SNMPMode::off;
    const bool heard =
        device.templateID.starts_with("ma") ||
        std::any_of(maStations_.begin(), maStations_.end(), [&](const auto& s) { return s.ip == device.ip; }) ||
        std::any_of(artNodes_.begin(), artNodes_.end(), [&](const auto& n) { return n.ip == device.ip; });
    if (!heard) return SNMPMode::off;
    return !kind || kind->snmp ? SNMPMode::automatic : SNMPMode::off;
}

std::vector<NetworkMonitor::SNMPJob> NetworkMonitor::dueSNMPJobs(Clock::WallTime now) {
    snmpRound_ += 1;
    const double interval = std::max(config_.safeSnmpInterval(), 5.0);
    const int perMinute = std::max(static_cast<int>(60 / interval), 1);
    const int perFiveMinutes = static_cast<int>(300 / interval);
    // With a long interval every round counts as a minute round and a topology round, so that
    // automatically polled devices, multicast counters and topologies keep being read.
    const bool minuteRound = perMinute < 2 || snmpRound_ % perMinute == 1;
    const bool topologyRound = topologies_.empty() || perFiveMinutes < 2 || snmpRound_ % perFiveMinutes == 1;

    std::vector<SNMPJob> jobs;
    for (const auto& device : config_.devices) {
        if (!device.monitored) continue;
        const SNMPMode mode = snmpMode(device);
        if (mode == SNMPMode::off) continue;
        const DeviceTemplate* kind = DeviceTemplate::find(device.templateID);
        const bool isSwitch = device.role == NetDeviceRole::networkSwitch || (kind && kind->group == "Netzwerk");
        const auto state = states_.find(device.id);
        const SwitchStatus* reading = state != states_.end() && state->second.snmp ? &*state->second.snmp : nullptr;
        if (mode == SNMPMode::automatic && !isSwitch && !minuteRound && reading) continue;
        if (const auto pause = snmpBackoff_.find(device.id); pause != snmpBackoff_.end() && now < pause->second.next)
            continue;
        SNMPJob job;
        job.device = device;
        job.mode = mode;
        job.isSwitch = isSwitch;
        job.topology = topologyRound && isSwitch;
        job.extra = SwitchReader::ExtraOID::parse(device.extraOIDs);
        const auto fullRead = snmpFullRead_.find(device.id);
        const bool recentFull = fullRead != snmpFullRead_.end() && toSeconds(now - fullRead->second) < fullReadAge;
        if (isSwitch && job.extra.empty() && reading && !reading->ports.empty() && recentFull) {
            job.previous = *reading;
            job.multicast = minuteRound;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void NetworkMonitor::pollSNMP(std::function<void()> done) {
    auto jobs = std::make_shared<std::vector<SNMPJob>>(dueSNMPJobs(clock().now()));
    if (jobs->empty()) {
        if (done) mainQueue().post(std::move(done));
        return;
    }
    runSNMPBatches(jobs, 0, std::make_shared<std::map<std::string, SNMPResult>>(), std::move(done));
}

void NetworkMonitor::runSNMPBatches(std::shared_ptr<std::vector<SNMPJob>> jobs, std::size_t first,
                                    std::shared_ptr<std::map<std::string, SNMPResult>> results,
                                    std::function<void()> done) {
    const std::size_t end = std::min(first + snmpBatchSize, jobs->size());
    auto remaining = std::make_shared<std::size_t>(end - first);
    const std::weak_ptr<NetworkMonitor*> weak = self_;
    const std::shared_ptr<bool> stop = roundStop_;
    for (std::size_t i = first; i < end; ++i) {
        snmpJobPool().async([jobs, i, end, results, remaining, weak, stop, done] {
            auto result = runSNMPJobOffMain((*jobs)[i]);
            mainQueue().post([jobs, i, end, results, remaining, weak, stop, done,
                              result = std::move(result)]() mutable {
                (*results)[(*jobs)[i].device.id] = std::move(result);
                if (--*remaining > 0) return;
                auto self = weak.lock();
                // A stopped monitor applies nothing of a round that was under way.
                if (!self || !*self || *stop) {
                    if (done) done();
                    return;
                }
                if (end < jobs->size()) {
                    (*self)->runSNMPBatches(jobs, end, results, done);
                    return;
                }
                (*self)->applySNMPResults(*jobs, *results);
                if (done) done();
            });
        });
    }
}

void NetworkMonitor::noteSNMP(const NetDevice& device, bool ok, SNMPMode mode, DeviceState& state) {
    if (ok) {
        snmpBackoff_.erase(device.id);
        return;
    }
    auto& entry = snmpBackoff_[device.id];
    entry.fails += 1;
    if (entry.fails >= 3) {
        const int pause = mode == SNMPMode::explicitly ? 120 : 600;
        entry.next = clock().now() + std::chrono::seconds(pause);
        state.snmpError = state.snmpError.value_or("keine Antwort") + " – nächster Versuch in " +
                          std::to_string(pause / 60) + " min";
    }
}

}  // namespace qv
