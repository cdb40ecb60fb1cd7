// Lighting nodes: MA-Net announce passes feed the behaviour tracker, whose findings become one
// "node/odd/" problem per odd node and one "site/nodes/" problem per site whose nodes are odd
// together (which then explains its nodes' problems). Also the reachability questions the tracker
// and the dropout checks ask: did a device stay reachable, and had its dropout a cause elsewhere.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <charconv>

#include "Quorvantis/health/ProblemNumbers.h"
#include "Quorvantis/health/ServiceProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

constexpr double nodeEvalSpacing = 2;      // seconds between two evaluations of an announce pass
constexpr double nodeSilentAfter = 10;     // seconds after which a node counts as silent
constexpr double nodeOthersHeardIn = 5;    // seconds within which another station must be heard

double nodesSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

bool nodesStartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool nodesEndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool nodesRunOverlaps(const std::vector<NetHealth::Run>& runs, Clock::WallTime from, Clock::WallTime to) {
    return std::any_of(runs.begin(), runs.end(),
                       [&](const NetHealth::Run& run) { return run.start < to && run.end > from; });
}

std::vector<std::string> nodesSplit(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        if (slash > start) parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace

NetHealth::NodeSites NetHealth::nodeSites(const std::vector<NetDevice>& devices) {
    NodeSites result;
    for (const auto& device : devices)
        if (const Site* site = SiteStore::shared().site("net:" + device.id)) {
            result.siteOf[device.id] = site->id;
            result.sites.emplace(site->id, *site);
        }
    return result;
}

void NetHealth::observeNodeAnnounces(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices,
                                     Time now) {
    std::map<std::string, Time> lastHeard;
    for (const auto& station : stations) {
        auto [it, fresh] = lastHeard.try_emplace(station.ip, station.lastSeen);
        if (!fresh) it->second = std::max(it->second, station.lastSeen);
    }
    std::map<std::string, double> silence;
    std::vector<NetDevice> nodes;
    for (const auto& device : devices) {
        if (device.role != NetDeviceRole::node) continue;
        nodes.push_back(device);
        if (!device.monitored) continue;
        if (const auto heard = lastHeard.find(device.ip); heard != lastHeard.end())
            silence[device.id] = std::max(0.0, nodesSecondsBetween(heard->second, now));
    }
    if (silence.empty()) return;
    nodeWatch_.siteOf = nodeSites(nodes).siteOf;
    for (const auto& node : nodes)
        if (online(node.id) == false) nodeOfflineAt_[node.id] = now;
    std::set<std::string> silentAddresses;
    for (const auto& device : devices)
        if (const auto s = silence.find(device.id); s != silence.end() && s->second > nodeSilentAfter)
            silentAddresses.insert(device.ip);
    const bool othersHeard = std::any_of(lastHeard.begin(), lastHeard.end(), [&](const auto& entry) {
        return !silentAddresses.count(entry.first) && nodesSecondsBetween(entry.second, now) < nodeOthersHeardIn;
    });
    nodeWatch_.noteMA(silence, othersHeard, now, [this](const std::string& id, Time from, Time to) {
        return reachableThroughout(id, from, to);
    });
    if (lastNodeEval_ == Time::min() || nodesSecondsBetween(lastNodeEval_, now) >= nodeEvalSpacing)
        evaluateNodes(now);
}

bool NetHealth::reachableThroughout(const std::string& deviceID, Time from, Time to) const {
    const NetDevice* device = configured(deviceID);
    if (!device) return true;
    if (const auto state = net_->states().find(deviceID); state != net_->states().end()) {
        if (state->second.online == false) return false;
        if (state->second.since && *state->second.since > from) return false;
    }
    if (const auto offline = nodeOfflineAt_.find(deviceID); offline != nodeOfflineAt_.end() && offline->second >= from)
        return false;
    if (missRun_.count(deviceID)) return false;
    if (const auto runs = dropRuns_.find(deviceID); runs != dropRuns_.end() && nodesRunOverlaps(runs->second, from, to))
        return false;
    return !foreignDropout(*device, from, to);
}

// A dropout is explained elsewhere when the own adapter lost many devices at once, or when the
// device's topology parent was failing at the same time.
bool NetHealth::foreignDropout(const NetDevice& device, Time from, Time to) const {
    if (const auto mass = massMiss_.find(adapterKey(device.ip)); mass != massMiss_.end())
        if (std::any_of(mass->second.begin(), mass->second.end(), [&](Time t) { return from <= t && t <= to; }))
            return true;
    const auto parentID = parent(device);
    if (!parentID) return false;
    if (const auto runs = dropRuns_.find(*parentID); runs != dropRuns_.end() && nodesRunOverlaps(runs->second, from, to))
        return true;
    if (missRun_.count(*parentID)) return true;
    if (!net_) return false;
    const auto state = net_->states().find(*parentID);
    if (state == net_->states().end()) return false;
    if (state->second.online == false) return true;
    return state->second.since && *state->second.since > from;
}

std::string NetHealth::adapterKey(const std::string& ip) const {
    if (!net_) return {};
    const auto adapter = NetInterface::interface(ip, net_->interfaces());
    return adapter ? adapter->name : std::string();
}

std::optional<NetHealth::NodePort> NetHealth::nodePort(const std::string& nodeID) const {
    const auto& seen = observations_.portDevices;
    const auto entry = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.second.id == nodeID; });
    if (entry == seen.end()) return std::nullopt;
    const auto parts = nodesSplit(entry->first);
    if (parts.size() != 2) return std::nullopt;
    long long index = 0;
    const auto& digits = parts[1];
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return std::nullopt;
    const NetDevice* sw = configured(parts[0]);
    if (!sw) return std::nullopt;
    std::string text = sw->name;
    if (const auto state = net_->states().find(sw->id); state != net_->states().end() && state->second.snmp) {
        const auto& ports = state->second.snmp->ports;
        const auto port = std::find_if(ports.begin(), ports.end(), [&](const auto& p) { return p.index == index; });
        if (port != ports.end()) {
            text += " " + port->name;
            if (port->speedMbit >= 1) text += ", " + std::to_string(port->speedMbit) + " Mbit";
        }
    }
    return NodePort{entry->first, text};
}

std::string NetHealth::siteSwitchText(const Site& site) const {
    if (!net_) return {};
    std::set<std::string> switches;
    for (const auto& device : net_->config().devices)
        if (device.role == NetDeviceRole::networkSwitch && site.items.count("net:" + device.id))
            switches.insert(device.id);
    if (switches.empty()) return {};
    std::vector<std::string> faults;
    for (const auto& p : problems_)
        if (p.deviceID && switches.count(*p.deviceID) && !p.suppressedBy && faults.size() < 3)
            faults.push_back(p.device + ": " + p.text);
    if (faults.empty()) return "Switches ohne eigene Fehler";
    return ProblemNumbers::join(faults, "; ");
}

void NetHealth::evaluateNodes(Time now) {
    lastNodeEval_ = now;
    std::vector<NetDevice> nodes;
    if (net_)
        for (const auto& device : net_->config().devices)
            if (device.role == NetDeviceRole::node && device.monitored) nodes.push_back(device);
    const NodeSites placed = nodeSites(nodes);
    nodeWatch_.siteOf = placed.siteOf;
    std::vector<std::string> ids;
    for (const auto& node : nodes) ids.push_back(node.id);
    const auto findings = nodeWatch_.evaluate(ids, now);

    // The lines of the site texts: the tracker's reasons plus input errors at the node or its port.
    std::map<std::string, std::string> lines;
    for (const auto& node : nodes) {
        std::vector<std::string> reasons;
        if (const auto f = findings.find(node.id); f != findings.end()) reasons = f->second.reasons;
        const auto port = nodePort(node.id);
        const std::string ownPrefix = "port/" + node.id + "/";
        const bool ownErrors = std::any_of(problems_.begin(), problems_.end(), [&](const NetProblem& p) {
            return nodesStartsWith(p.id, ownPrefix) && nodesEndsWith(p.id, "/err");
        });
        const bool portErrors = port && problem("port/" + port->base + "/err") != nullptr;
        if (const auto reason = ServiceProblems::nodePortReason(ownErrors, portErrors)) reasons.push_back(*reason);
        if (auto line = ServiceProblems::nodeFindingLine(
                node.name, std::move(reasons), port ? std::optional<std::string>(port->text) : std::nullopt))
            lines[node.id] = std::move(*line);
    }

    std::map<std::string, std::string> cause;
    for (const auto& [siteID, site] : placed.sites) {
        std::vector<const NetDevice*> members;
        for (const auto& node : nodes)
            if (const auto s = placed.siteOf.find(node.id); s != placed.siteOf.end() && s->second == siteID)
                members.push_back(&node);
        std::vector<std::string> oddLines;
        for (const auto* member : members)
            if (const auto line = lines.find(member->id); line != lines.end()) oddLines.push_back(line->second);
        const auto elsewhere = std::count_if(lines.begin(), lines.end(), [&](const auto& entry) {
            const auto s = placed.siteOf.find(entry.first);
            return s == placed.siteOf.end() || s->second != siteID;
        });
        const std::size_t odd = oddLines.size();
        const bool active = members.size() >= 2 && odd >= 2 && members.size() <= 2 * odd && elsewhere <= 1;
        NetSeverity severity = NetSeverity::info;
        if (active) {
            if (nodeWatch_.noteAlarm(siteID, now)) severity = NetSeverity::average;
            for (const auto* member : members) cause[member->id] = site.name;
        } else {
            nodeWatch_.alarmed.erase(siteID);
        }
        set(ServiceProblems::siteNodes(siteID, site.name, active, severity, std::move(oddLines),
                                       static_cast<long>(members.size()), active ? siteSwitchText(site) : std::string()));
    }
    observations_.nodeSiteCause = std::move(cause);

    for (const auto& node : nodes) {
        const auto f = findings.find(node.id);
        set(ServiceProblems::nodeOdd({node.id, node.name, node.monitored},
                                     f == findings.end() ? std::nullopt : std::optional<NetSeverity>(f->second.severity),
                                     f == findings.end() ? std::vector<std::string>() : f->second.reasons));
    }
}

void NetHealth::nodeRebooted(const NetDevice& device) {
    nodeWatch_.reset(device.id);
    const std::string key = "node/odd/" + device.id;
    if (!device.monitored) {
        silence({device.id});
        return;
    }
    pending_.erase(key);
    if (!problem(key)) return;
    const Time now = clock().now();
    auto [entry, fresh] = clearing_.try_emplace(key, Clearing{now, 0});
    entry->second.recovery = 0;
    if (entry->second.since > now) return;
    if (NetProblem* open = openProblem(key)) open->clearedText = "nach Neustart wieder unauffällig";
    resolve(key, now);
}

void NetHealth::noteNodeTimeout(const std::string& body, Time at, Time now) {
    if (nodesSecondsBetween(at, now) > 600) return;
    const auto ip = NodeWatch::timeoutNodeIP(body);
    if (!ip || !net_) return;
    for (const auto& device : net_->config().devices)
        if (device.ip == *ip && device.role == NetDeviceRole::node) {
            nodeWatch_.noteTimeout(device.id, at);
            evaluateNodes(now);
            return;
        }
}

}  // namespace qv
