// The evaluation of one ping round: outages, devices that send data but do not answer pings,
// latency, loss and jitter over the last minute, the runs of missed pings and the mass misses
// behind one adapter, and the dropouts (short gaps that keep coming back).
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/health/PingProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

double pingSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

ProblemDevice pingProblemDevice(const NetDevice& device) { return {device.id, device.name, device.monitored}; }

// Loss, latency and jitter of the log entries of the last minute.
struct PingMinute {
    int entries = 0;
    double loss = 0;
    std::vector<double> times;
    double mean = 0;
    double jitter = 0;
};

PingMinute pingMinuteOf(const std::vector<NetHealth::PingEntry>& log, Clock::WallTime now) {
    PingMinute minute;
    int misses = 0;
    for (const auto& entry : log) {
        if (pingSecondsBetween(entry.at, now) > 60.0) continue;
        ++minute.entries;
        if (entry.ms)
            minute.times.push_back(*entry.ms);
        else
            ++misses;
    }
    if (minute.entries > 0) minute.loss = 100.0 * misses / minute.entries;
    if (!minute.times.empty()) {
        double sum = 0;
        for (double t : minute.times) sum += t;
        minute.mean = sum / static_cast<double>(minute.times.size());
    }
    if (minute.times.size() >= 3) {
        double sum = 0;
        for (std::size_t i = 1; i < minute.times.size(); ++i) sum += std::fabs(minute.times[i] - minute.times[i - 1]);
        minute.jitter = sum / static_cast<double>(minute.times.size() - 1);
    }
    return minute;
}

}  // namespace

void NetHealth::noteMassMiss(const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                             const std::map<std::string, DeviceState>& states, Time now) {
    static const std::vector<NetInterface> noAdapters;
    const auto& adapters = net_ ? net_->interfaces() : noAdapters;
    std::map<std::string, std::pair<int, int>> counts;  // adapter name -> (recent devices, missed)
    for (const auto& device : devices) {
        const auto st = states.find(device.id);
        if (st == states.end() || st->second.online == false) continue;
        if (!st->second.lastPingReply || pingSecondsBetween(*st->second.lastPingReply, now) > 60.0) continue;
        const auto adapter = NetInterface::interface(device.ip, adapters);
        auto& count = counts[adapter ? adapter->name : std::string()];
        count.first += 1;
        if (!replies.count(device.ip)) count.second += 1;
    }
    for (const auto& [name, count] : counts)
        if (count.second >= 3 && count.first < 2 * count.second) massMiss_[name].push_back(now);
    for (auto& [name, times] : massMiss_)
        std::erase_if(times, [&](Time t) { return pingSecondsBetween(t, now) > 600.0; });
}

void NetHealth::observePings(const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                             const std::map<std::string, DeviceState>& states, const std::set<std::string>& passive) {
    const Time now = clock().now();
    trackAdapters(NetInterface::liveLinks());
    const bool sampleShow = pingSecondsBetween(lastShowScan_, now) >= 5.0;
    if (sampleShow) lastShowScan_ = now;
    noteMassMiss(devices, replies, states, now);

    for (const auto& device : devices) {
        const auto stateIt = states.find(device.id);
        const DeviceState* st = stateIt == states.end() ? nullptr : &stateIt->second;
        const bool offline = st && st->online == false;
        const bool online = st && st->online == true;
        std::optional<double> rtt;
        if (const auto reply = replies.find(device.ip); reply != replies.end()) rtt = reply->second * 1000.0;
        const bool inPassive = passive.count(device.ip) > 0;
        const bool recentReply = st && st->lastPingReply && pingSecondsBetween(*st->lastPingReply, now) <= 60.0;

        // The run of missed pings.
        std::optional<MissRun> ended;
        if (!st || offline || !recentReply) {
            missRun_.erase(device.id);
        } else if (!rtt) {
            if (!discoveryRunning) {
                auto [run, fresh] = missRun_.try_emplace(device.id, MissRun{*st->lastPingReply, now});
                (void)fresh;
                run->second.count += 1;
                if (inPassive) run->second.bridged += 1;
                if (net_)
                    if (const auto seen = net_->passiveSeen(device.ip); seen && seen->date > run->second.firstMiss)
                        run->second.traffic = true;
            }
        } else if (const auto run = missRun_.find(device.id); run != missRun_.end()) {
            ended = run->second;
            missRun_.erase(run);
        }

        // The ping log of the last two minutes.
        auto& log = pingLog_[device.id];
        if (!offline) {
            if (!inPassive && !(!rtt && discoveryRunning)) {
                if (ended && ended->bridged > 0) {
                    if (!ended->traffic) {
                        for (int i = 0; i < ended->bridged; ++i)
                            log.push_back({ended->firstMiss + std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::seconds(i)), std::nullopt});
                    } else if (ended->bridged > 2 && net_) {
                        net_->log(NetEvent::Level::info,
                                  device.name + ": " + std::to_string(ended->bridged) +
                                      " Ping-Antworten fehlten, Daten liefen weiter – ICMP-Filter bzw. Firewall? "
                                      "(kein Paketverlust)",
                                  "Netzwerk");
                    }
                }
                log.push_back({now, rtt});
            }
        } else {
            log.clear();
            for (const char* prefix : {"loss/", "lat/", "jit/"})
                endQuietly(prefix + device.id, "geht im Ausfall auf", "off/" + device.id);
        }
        std::erase_if(log, [&](const PingEntry& e) { return pingSecondsBetween(e.at, now) > 120.0; });

        if (sampleShow && online && net_ && deliversShowData(device, *net_)) observations_.showActive[device.id] = now;

        // The level of an outage is fixed when it begins.
        NetSeverity severity = NetSeverity::info;
        if (!offline) {
            observations_.offlineFrozen.erase(device.id);
        } else if (const auto frozen = observations_.offlineFrozen.find(device.id);
                   frozen != observations_.offlineFrozen.end()) {
            severity = frozen->second;
        } else {
            severity = offlineSeverity(device, net_ ? net_->config().devices : devices, now);
            observations_.offlineFrozen[device.id] = severity;
        }

        const ProblemDevice subject = pingProblemDevice(device);
        auto off = ProblemCall::forDevice("off/" + device.id, subject, offline, severity, 0, 0);
        off.text = [ip = device.ip] { return "nicht erreichbar (" + ip + ")"; };
        off.cleared = "wieder erreichbar (" + device.ip + ")";
        if (st) off.since = st->offlineSince;
        set(off);
        set(PingProblems::noPing(subject, inPassive));

        const PingMinute minute = pingMinuteOf(log, now);
        const DeviceTemplate* found = device.templateID.empty() ? nullptr : DeviceTemplate::find(device.templateID);
        const double latencyLimit = found && found->latencyMs ? *found->latencyMs : config_.latencyMs;
        const double lossLimit = found && found->lossPercent ? *found->lossPercent : config_.lossPercent;
        const bool judged = device.role != NetDeviceRole::networkSwitch && online;
        const int replyCount = static_cast<int>(minute.times.size());
        set(PingProblems::latency(subject, judged && replyCount >= 5 && minute.mean > latencyLimit, minute.mean,
                                  latencyLimit, config_.latencyDelay));
        const bool dropOpen = problem("drop/" + device.id) != nullptr;
        set(PingProblems::loss(subject, online && minute.entries >= 20 && minute.loss > lossLimit && !dropOpen,
                               minute.loss, lossLimit, config_.latencyDelay));
        set(PingProblems::jitter(subject, judged && replyCount >= 10 && minute.jitter > config_.jitterMs,
                                 minute.jitter, [this] { return config_.jitterMs; }, config_.latencyDelay));

        trackDropouts(device, ended, st, now);

        if (rtt) record("lat/" + device.id, *rtt);
        record("loss/" + device.id, rtt ? 0.0 : (inPassive && !recentReply ? 0.0 : 100.0));
        if (replyCount >= 3) record("jit/" + device.id, minute.jitter);
    }
    recordDetailSeries();
    tick();
}

void NetHealth::trackDropouts(const NetDevice& device, const std::optional<MissRun>& ended, const DeviceState* st,
                              Time now) {
    const std::string key = "drop/" + device.id;
    if (st && st->online == false) {
        if (st->offlineSince && pingSecondsBetween(*st->offlineSince, now) < 6.0) return;
        dropouts_.erase(device.id);
        endQuietly(key, "geht im Ausfall auf", "off/" + device.id);
        return;
    }
    if (ended && ended->count >= 2 && !ended->traffic) {
        dropRuns_[device.id].push_back({ended->since, now});
        if (!foreignDropout(device, ended->since, now)) dropouts_[device.id].push_back({ended->since, now});
    }
    if (const auto runs = dropRuns_.find(device.id); runs != dropRuns_.end())
        std::erase_if(runs->second, [&](const Run& r) { return pingSecondsBetween(r.end, now) >= 600.0; });
    std::vector<Run> gaps;
    if (const auto found = dropouts_.find(device.id); found != dropouts_.end()) gaps = found->second;
    std::erase_if(gaps, [&](const Run& r) { return pingSecondsBetween(r.end, now) >= 360.0; });

    const ProblemDevice subject = pingProblemDevice(device);
    if (gaps.empty()) {
        dropouts_.erase(device.id);
        set(ProblemCall::forDevice(key, subject, false, NetSeverity::average, 0, 0));
        return;
    }
    dropouts_[device.id] = gaps;
    const Time last = gaps.back().end;
    int inMinute = 0;
    std::vector<Run> burst;
    for (const auto& gap : gaps) {
        if (pingSecondsBetween(gap.end, now) <= 60.0) ++inMinute;
        if (pingSecondsBetween(gap.end, last) <= 60.0) burst.push_back(gap);
    }
    const NetProblem* open = problem(key);
    const bool active = inMinute >= 2 || (open && pingSecondsBetween(last, now) < 300.0);
    auto call = ProblemCall::forDevice(key, subject, active, NetSeverity::average, 0, 0);
    if (inMinute >= 2 || !open)
        call.text = [burst, ip = device.ip] { return dropoutText(burst, ip); };
    else
        call.text = [text = open->text] { return text; };
    call.cleared = "keine Aussetzer mehr seit 5 min (" + device.ip + ")";
    set(call);
    if (active) endQuietly("loss/" + device.id, "geht in den Aussetzern auf", key);
}

void NetHealth::forget(const std::string& deviceID) {
    if (deviceID.empty()) return;
    const auto before = problems_.size();
    std::erase_if(problems_, [&](const NetProblem& p) { return p.deviceID == deviceID; });
    // Keys carry the id as their subject ("off/<id>", "<id>/<port>" ...): every table keyed so goes.
    const auto mentions = [&](const std::string& key) { return key.find(deviceID) != std::string::npos; };
    const auto dropKeys = [&](auto& table) { std::erase_if(table, [&](const auto& entry) { return mentions(entry.first); }); };
    dropKeys(pending_);
    dropKeys(clearing_);
    missRun_.erase(deviceID);
    pingLog_.erase(deviceID);
    dropouts_.erase(deviceID);
    dropRuns_.erase(deviceID);
    observations_.offlineFrozen.erase(deviceID);
    observations_.showActive.erase(deviceID);
    wlanBands_.erase(deviceID);
    dropKeys(observations_.portDevices);
    dropKeys(observations_.portDownTarget);
    dropKeys(portLast_);
    dropKeys(portFlaps_);
    dropKeys(portActiveAt_);
    dropKeys(portDownWatch_);
    dropKeys(portDownFrozen_);
    dropKeys(bucket_);
    dropKeys(errTrend_);
    dropKeys(liveSamples_);
    dropKeys(lastSpeed_);
    hostReboots_.erase(deviceID);
    hostRW_.erase(deviceID);
    hostDisks_.erase(deviceID);
    forgetHistory(deviceID);  // its series in memory and its history file
    nodeWatch_.reset(deviceID);
    nodeWatch_.samples.erase(deviceID);
    nodeWatch_.lastAlarm.erase(deviceID);
    nodeWatch_.alarmed.erase(deviceID);
    nodeOfflineAt_.erase(deviceID);
    const auto baselines = tempBase_.size();
    dropKeys(tempBase_);
    if (tempBase_.size() != baselines) {
        // Stored at once, so that a device added again later does not learn from the old baseline.
        tempBaseSaved_ = clock().now() - std::chrono::seconds(601);
        tempBaseUpdated();
    }
    if (problems_.size() != before) changed();
}

}  // namespace qv
