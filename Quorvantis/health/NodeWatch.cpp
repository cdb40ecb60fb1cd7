#include "Quorvantis/health/NodeWatch.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include <fmt/format.h>

namespace qv {

namespace {

double nodeWatchSeconds(NodeWatch::Time from, NodeWatch::Time to) { return toSeconds(to - from); }

constexpr double nodeSilenceGap = 10;        // seconds of MA-Net silence that open a gap
constexpr double nodeDropoutKeep = 600;      // seconds a dropout counts
constexpr double nodeTimeoutKeep = 630;      // seconds a timeout is kept after the newest
constexpr double nodeTimeoutCount = 600;     // seconds a timeout counts
constexpr double nodeTimeoutBurst = 30;      // seconds within which timeouts form one burst
constexpr double nodeSampleFresh = 300;      // seconds a load sample is recent
constexpr double nodeHighLoadHold = 1800;    // seconds a high load must last
constexpr double nodeAlarmSpacing = 21600;   // seconds between two alarms of one node or site

}  // namespace

void NodeWatch::noteMA(const std::map<std::string, double>& silence, bool othersHeard, Time now,
                       const Reachable& reachable) {
    std::erase_if(gapOpen, [&](const auto& entry) { return !silence.count(entry.first); });
    if (silence.size() < 4) return;
    bool group = true;
    if (othersHeard) {
        std::vector<std::string> silent;
        for (const auto& [id, seconds] : silence)
            if (seconds > nodeSilenceGap) silent.push_back(id);
        group = isGroup(silent, silence.size());
    }
    for (const auto& [id, seconds] : silence) {
        if (seconds > nodeSilenceGap) {
            if (group)
                gapOpen[id] = groupSilence;
            else
                gapOpen.try_emplace(id, now - fromSeconds(seconds));
            continue;
        }
        const auto open = gapOpen.find(id);
        if (open == gapOpen.end()) continue;
        const Time start = open->second;
        gapOpen.erase(open);
        if (start == groupSilence) continue;
        // A node that was unreachable meanwhile had a real outage, which the ping checks report.
        if (reachable && reachable(id, start, now)) dropouts[id].push_back(now);
    }
    for (auto& [id, times] : dropouts)
        std::erase_if(times, [&](Time t) { return nodeWatchSeconds(t, now) > nodeDropoutKeep; });
}

void NodeWatch::noteTimeout(const std::string& id, Time at) {
    timeouts.push_back({id, at});
    std::erase_if(timeouts, [&](const Timeout& t) { return nodeWatchSeconds(t.at, at) > nodeTimeoutKeep; });
}

void NodeWatch::reset(const std::string& id) {
    gapOpen.erase(id);
    dropouts.erase(id);
    cpuHighSince.erase(id);
    memHighSince.erase(id);
    std::erase_if(timeouts, [&](const Timeout& t) { return t.id == id; });
}

bool NodeWatch::isGroup(const std::vector<std::string>& ids, std::size_t total) const {
    if (ids.size() < 2) return false;
    // Two silent nodes point at a common cause only in a small installation: at most 8 nodes in
    // all. Counted exactly, so that 9 to 11 nodes do not pass as "a quarter is at most 2".
    if (ids.size() == 2 && total > 8) return false;
    std::set<std::optional<std::string>> sites;
    for (const auto& id : ids) {
        const auto site = siteOf.find(id);
        sites.insert(site == siteOf.end() ? std::nullopt : std::optional<std::string>(site->second));
    }
    if (sites.size() >= 2) return true;
    // One real site failing together points at that site's switch, patch or uplink.
    return !sites.begin()->has_value();
}

bool NodeWatch::noteAlarm(const std::string& id, Time now) {
    if (!alarmed.count(id)) {
        const auto last = lastAlarm.find(id);
        if (last == lastAlarm.end() || nodeWatchSeconds(last->second, now) >= nodeAlarmSpacing) {
            alarmed.insert(id);
            lastAlarm[id] = now;
        }
    }
    return alarmed.count(id) > 0;
}

std::map<std::string, NodeWatch::Finding> NodeWatch::evaluate(const std::vector<std::string>& nodes, Time now) {
    const std::set<std::string> judged(nodes.begin(), nodes.end());
    std::map<std::string, const Sample*> recent;
    for (const auto& [id, sample] : samples)
        if (judged.count(id) && nodeWatchSeconds(sample.at, now) < nodeSampleFresh) recent[id] = &sample;

    std::map<std::string, int> counted;
    for (const auto& t : timeouts) {
        std::vector<std::string> burst;
        for (const auto& other : timeouts)
            if (std::abs(nodeWatchSeconds(t.at, other.at)) <= nodeTimeoutBurst &&
                std::find(burst.begin(), burst.end(), other.id) == burst.end())
                burst.push_back(other.id);
        if (burst.size() >= 3 && isGroup(burst, nodes.size())) continue;
        if (nodeWatchSeconds(t.at, now) <= nodeTimeoutCount) ++counted[t.id];
    }

    // The values of all recent samples, sorted once; a node's peers are these without its own value.
    const auto sortedValues = [&](bool cpu) {
        std::vector<double> values;
        for (const auto& [id, sample] : recent)
            if (const auto& v = cpu ? sample->cpu : sample->mem; v && std::isfinite(*v)) values.push_back(*v);
        std::sort(values.begin(), values.end());
        return values;
    };
    const std::vector<double> allCPU = sortedValues(true);
    const std::vector<double> allMem = sortedValues(false);
    const auto peerMedian = [&](double own, bool cpu) -> std::optional<double> {
        const auto& all = cpu ? allCPU : allMem;
        if (all.size() < 4) return std::nullopt;
        const std::size_t skip = std::lower_bound(all.begin(), all.end(), own) - all.begin();
        const auto peer = [&](std::size_t i) { return i < skip ? all[i] : all[i + 1]; };
        const std::size_t count = all.size() - 1;
        const std::size_t mid = count / 2;
        return count % 2 ? peer(mid) : (peer(mid - 1) + peer(mid)) / 2;
    };
    // Load above the peers for half an hour; returns the reason once it has lasted long enough.
    const auto highLoad = [&](const std::string& id, bool cpu, double margin, std::map<std::string, Time>& since,
                              const char* format) -> std::optional<std::string> {
        const auto sample = recent.find(id);
        const auto& value = sample == recent.end() ? std::optional<double>() : (cpu ? sample->second->cpu
                                                                                      : sample->second->mem);
        const bool reads = value && std::isfinite(*value);
        const auto median = reads ? peerMedian(*value, cpu) : std::nullopt;
        if (!reads || !median || *value - *median <= margin) {
            since.erase(id);
            return std::nullopt;
        }
        const Time start = since.try_emplace(id, now).first->second;
        if (nodeWatchSeconds(start, now) < nodeHighLoadHold) return std::nullopt;
        return fmt::format(fmt::runtime(format), *value, *median);
    };

    std::map<std::string, Finding> findings;
    for (const auto& id : nodes) {
        const auto cpuReason = highLoad(id, true, 8, cpuHighSince, "CPU {:.0f} % statt {:.0f} % wie die anderen");
        const auto memReason = highLoad(id, false, 1, memHighSince, "Speicher {:.0f} % statt {:.0f} %");
        std::optional<std::string> dropoutReason;
        if (const auto d = dropouts.find(id); d != dropouts.end() && d->second.size() >= 2)
            dropoutReason = std::to_string(d->second.size()) + "× kurz aus dem MA-Net in 10 min";
        const int k = counted.count(id) ? counted.at(id) : 0;
        std::optional<std::string> timeoutReason;
        if (k == 1) timeoutReason = "Pult meldet Zeitüberschreitung";
        if (k >= 2) timeoutReason = "Pult meldet " + std::to_string(k) + "× Zeitüberschreitung";
        // Memory alone is no evidence; it only accompanies the others.
        if (!timeoutReason && !dropoutReason && !cpuReason) {
            alarmed.erase(id);
            continue;
        }
        Finding finding;
        finding.severity = noteAlarm(id, now) ? NetSeverity::average : NetSeverity::info;
        for (const auto& reason : {dropoutReason, timeoutReason, cpuReason, memReason})
            if (reason) finding.reasons.push_back(*reason);
        findings[id] = std::move(finding);
    }
    return findings;
}

std::optional<std::string> NodeWatch::timeoutNodeIP(const std::string& text) {
    if (text.find("SM_STATION_TIMEOUT") == std::string::npos) return std::nullopt;
    static const std::regex address(R"((\d{1,3}\.){3}\d{1,3}(?=\(Node\)))");
    std::smatch match;
    if (!std::regex_search(text, match, address)) return std::nullopt;
    return match.str(0);
}

}  // namespace qv
