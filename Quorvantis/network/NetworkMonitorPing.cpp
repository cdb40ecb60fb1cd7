// The ping round: one ICMP sweep over the monitored addresses off the main queue, recent passive
// traffic accepted as proof of life, the outcome written into the device states and handed to the
// health engine. Also the counts by physical unit, which look through the address groups.
#include "NetCore/net/Ping.h"
#include "NetCore/simulators/SimulatorCenter.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/UIThrottle.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace qv {

namespace {

std::mutex& pingSweepLock() {
    static std::mutex lock;
    return lock;
}

NetworkMonitor::Sweep& pingSweepOverride() {
    static NetworkMonitor::Sweep sweep;
    return sweep;
}

NetworkMonitor::Sweep currentPingSweep() {
    std::lock_guard guard(pingSweepLock());
    if (pingSweepOverride()) return pingSweepOverride();
    return [](const std::vector<std::string>& hosts, double timeout) { return Ping::sweep(hosts, timeout); };
}

std::function<std::vector<LocalUPS::Entry>()>& localUPSReaderOverride() {
    static std::function<std::vector<LocalUPS::Entry>()> reader;
    return reader;
}

double simulatedPingTime() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0004, std::nextafter(0.0007, 1.0))(generator);
}

double secondsBetween(Clock::WallTime later, Clock::WallTime earlier) { return toSeconds(later - earlier); }

}  // namespace

void NetworkMonitor::setSweepForTests(Sweep sweep) {
    std::lock_guard guard(pingSweepLock());
    pingSweepOverride() = std::move(sweep);
}

void NetworkMonitor::setLocalUPSReaderForTests(std::function<std::vector<LocalUPS::Entry>()> reader) {
    std::lock_guard guard(pingSweepLock());
    localUPSReaderOverride() = std::move(reader);
}

void NetworkMonitor::applyLocalUPS(std::vector<LocalUPS::Entry> entries) {
    for (const auto& entry : entries) {
        std::optional<UPSStatus> previous;
        for (const auto& old : localUPS_)
            if (old.id == entry.id) previous = old.status;
        NetDevice unit;
        unit.id = entry.id;
        unit.name = entry.name + " (USB)";
        checkUPS(unit, entry.status, previous);
    }
    localUPS_ = std::move(entries);
    // Only a unit that comes or goes, or a change of its source or battery, redraws the views.
    std::int64_t signature = 0;
    for (const auto& entry : localUPS_)
        signature = signature * 31 +
                    static_cast<std::int64_t>(std::hash<std::string>{}(entry.id + "|" +
                                                                       std::string(UPSStatus::rawValue(entry.status.source)) +
                                                                       "|" + std::string(UPSStatus::rawValue(entry.status.battery))));
    ui().note("ups", signature, clock().now());
}

void NetworkMonitor::pingAll(std::function<void()> done) {
    std::vector<NetDevice> pinged;
    std::set<std::string> unmonitored;
    for (const auto& device : config_.devices) {
        if (device.monitored)
            pinged.push_back(device);
        else
            unmonitored.insert(device.id);
    }
    if (!unmonitored.empty()) {
        if (const auto& silence = HealthHandoff::shared().silence) silence(unmonitored);
        const bool any = std::any_of(unmonitored.begin(), unmonitored.end(),
                                     [&](const std::string& id) { return states_.count(id) > 0; });
        if (any) {
            for (const auto& id : unmonitored) states_.erase(id);
            ui().note("states", uiSignature(states_), clock().now());
        }
    }
    std::vector<std::string> addresses;
    for (const auto& device : pinged)
        if (std::find(addresses.begin(), addresses.end(), device.ip) == addresses.end())
            addresses.push_back(device.ip);
    const double timeout = std::min(std::max(0.8 * config_.safePingInterval(), 0.3), 0.8);

    const std::weak_ptr<NetworkMonitor*> weak = self_;
    const std::shared_ptr<bool> stop = roundStop_;
    std::function<std::vector<LocalUPS::Entry>()> readUPS;
    {
        std::lock_guard guard(pingSweepLock());
        readUPS = localUPSReaderOverride();
    }
    if (!readUPS) readUPS = [] { return LocalUPS::read(); };
    // The attached UPS units are read first, off the main queue like the sweep (NUT and upsc block).
    using RoundReadings = std::pair<std::vector<LocalUPS::Entry>, std::map<std::string, double>>;
    runInBackground([readUPS, sweep = currentPingSweep(), addresses,
                     timeout]() -> RoundReadings { return {readUPS(), sweep(addresses, timeout)}; },
                    [weak, stop, pinged, addresses, done](RoundReadings readings) {
                        auto self = weak.lock();
                        auto& replies = readings.second;
                        if (self && *self && !*stop) {
                            (*self)->applyLocalUPS(std::move(readings.first));
                            for (const auto& address : addresses) {
                                // Loopback answers every ping here: a simulator's own switch decides.
                                const auto simulated = SimulatorCenter::pingAnswer(address);
                                if (!simulated) continue;
                                if (*simulated)
                                    replies[address] = simulatedPingTime();
                                else
                                    replies.erase(address);
                            }
                            (*self)->applyPingReplies(pinged, replies);
                        }
                        if (done) done();
                    });
}

void NetworkMonitor::applyPingReplies(const std::vector<NetDevice>& pinged, const std::map<std::string, double>& replies) {
    const auto now = clock().now();
    std::set<std::string> passiveIPs;
    for (const auto& device : pinged) {
        DeviceState st;
        if (const auto found = states_.find(device.id); found != states_.end()) st = found->second;
        std::optional<double> rtt;
        if (const auto reply = replies.find(device.ip); reply != replies.end()) rtt = reply->second;
        const std::optional<Traffic> passive = rtt ? std::nullopt : passiveSeen(device.ip);
        const double pingInterval = config_.safePingInterval();
        const int offlineAfter = config_.offlineAfter;
        const double artPollInterval = config_.safeArtPollInterval();
        std::optional<Clock::WallTime> traffic;
        if (const auto seen = lastTrafficByIP_.find(device.ip); seen != lastTrafficByIP_.end())
            traffic = seen->second.date;

        if (rtt) st.lastPingReply = now;
        const bool answersPing = st.lastPingReply && secondsBetween(now, *st.lastPingReply) <= 60;
        double window = std::max(5 * pingInterval, 30.0);
        if (answersPing) window = passive && passive->source == "Art-Net" ? std::max(2 * artPollInterval + 1, 5.0) : 5.0;
        std::optional<Traffic> accepted;
        if (!rtt && passive && secondsBetween(now, passive->date) <= window) accepted = passive;
        st.via = accepted ? std::optional<std::string>(accepted->source) : std::nullopt;

        if (rtt || accepted) {
            st.latency = rtt;
            st.lastSeen = now;
            st.failures = 0;
            if (st.online != true) {
                st.online = true;
                st.since = now;
                st.offlineSince.reset();
            }
        } else {
            st.failures += 1;
            st.latency.reset();
            if (st.failures >= std::max(offlineAfter, 1) && st.online != false) {
                st.online = false;
                st.since = now;
                std::optional<Clock::WallTime> latest;
                for (const auto& evidence : {st.lastPingReply, passive ? std::optional(passive->date) : std::nullopt,
                                             traffic})
                    if (evidence && *evidence <= now && (!latest || *evidence > *latest)) latest = evidence;
                st.offlineSince = latest.value_or(now);
            }
        }
        if (accepted) passiveIPs.insert(device.ip);
        if (device.role == NetDeviceRole::networkSwitch && rtt) {
            auto& history = switchRTTs_[device.id];
            history.push_back(*rtt);
            if (history.size() > 10) history.erase(history.begin(), history.end() - 10);
            auto sorted = history;
            std::sort(sorted.begin(), sorted.end());
            st.latency = sorted[sorted.size() / 2];
        }
        states_[device.id] = std::move(st);
    }
    ui().note("states", uiSignature(states_), now);
    const auto& handoff = HealthHandoff::shared();
    if (handoff.attach) handoff.attach(*this);
    if (handoff.observePings) handoff.observePings(pinged, replies, states_, passiveIPs);
}

std::optional<NetworkMonitor::Traffic> NetworkMonitor::passiveSeen(const std::string& ip) const {
    const auto now = clock().now();
    const double window = std::max(5 * config_.safePingInterval(), 30.0);
    std::optional<Traffic> best;
    auto consider = [&](Clock::WallTime date, const std::string& source) {
        if (secondsBetween(now, date) > window) return;
        if (!best || date > best->date) best = Traffic{date, source};
    };
    if (const auto seen = lastTrafficByIP_.find(ip); seen != lastTrafficByIP_.end())
        consider(seen->second.date, seen->second.source);
    for (const auto& station : maStations_)
        if (station.ip == ip) consider(station.lastSeen, station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2");
    for (const auto& node : artNodes_)
        if (node.ip == ip) consider(node.lastSeen, "Art-Net");
    for (const auto& universe : universes_)
        for (const auto& sender : universe.sources)
            if (sender.ip == ip) consider(sender.lastSeen, std::string(rawValue(universe.key.proto)));
    return best;
}

std::vector<NetDevice> NetworkMonitor::physicalDevices() const {
    std::set<std::string> known;
    for (const auto& device : config_.devices) known.insert(device.ip);
    std::vector<NetDevice> result;
    for (const auto& device : config_.devices) {
        if (!device.monitored) continue;
        const auto primary = primaryIP_.find(device.ip);
        if (primary == primaryIP_.end() || !known.count(primary->second)) result.push_back(device);
    }
    return result;
}

std::optional<bool> NetworkMonitor::isPhysicallyOnline(const NetDevice& device) const {
    std::optional<bool> result;
    auto collect = [&](const NetDevice& member) {
        const auto state = states_.find(member.id);
        if (state == states_.end() || !state->second.online) return;
        result = result.value_or(false) || *state->second.online;
    };
    collect(device);
    for (const auto& other : config_.devices) {
        const auto primary = primaryIP_.find(other.ip);
        if (primary != primaryIP_.end() && primary->second == device.ip) collect(other);
    }
    return result;
}

NetworkMonitor::OnlineCount NetworkMonitor::physicalOnlineCount() const {
    OnlineCount count;
    for (const auto& device : physicalDevices()) {
        ++count.total;
        if (isPhysicallyOnline(device) == true) ++count.online;
    }
    return count;
}

}  // namespace qv
