// Returns after an outage: a console or node that answers again has its cleared notice held back
// until it is back in every session it was in before (or its session went on under a new key of
// the same generation); after 120 s each session it is still missing from gets a warning instead.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

#include "Quorvantis/health/ProblemNumbers.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

constexpr double returnCheckSeconds = 120.0;

}  // namespace

void NetHealth::checkReturns(Time now) {
    if (!net_) return;
    const auto labelOf = [&](const std::string& session) {
        const auto it = maLabels_.find(session);
        return it == maLabels_.end() ? session : it->second;
    };
    const auto snapshot = returning_;
    for (const auto& [deviceID, pending] : snapshot) {
        if (online(deviceID) == false) {
            returning_.erase(deviceID);
            if (pending.problem.notified && notifyOn()) {
                pendingCleared_.push_back(pending.problem);
                scheduleNoticeFlush();
            }
            continue;
        }
        std::set<std::string_view> generations;
        for (const auto& s : pending.sessions) generations.insert(maVersion(s));
        std::vector<std::string> others;
        for (const auto& [key, addresses] : maActiveIPs_)
            if (addresses.count(pending.ip) && !pending.sessions.count(key) && generations.count(maVersion(key)))
                others.push_back(key);
        std::set<std::string> back, moved;
        for (const auto& s : pending.sessions) {
            const auto active = maActiveIPs_.find(s);
            if (active != maActiveIPs_.end()) {
                if (active->second.count(pending.ip)) back.insert(s);
            } else if (std::any_of(others.begin(), others.end(),
                                   [&](const std::string& o) { return maVersion(o) == maVersion(s); })) {
                moved.insert(s);
            }
        }
        std::set<std::string> settled = back;
        settled.insert(moved.begin(), moved.end());
        if (settled.size() < pending.sessions.size() && toSeconds(now - pending.since) < returnCheckSeconds) continue;

        returning_.erase(deviceID);
        for (const auto& s : settled) resolve("ma/" + s + "/" + pending.ip, now);
        std::vector<std::string> missing;
        for (const auto& s : pending.sessions)
            if (!settled.count(s)) missing.push_back(s);
        if (!missing.empty()) {
            returnMissing(deviceID, pending, missing);
            continue;
        }

        std::vector<std::string> names;
        for (const auto& s : back) names.push_back(labelOf(s));
        if (!moved.empty())
            for (const auto& o : others) names.push_back(labelOf(o));
        const std::string text = "wieder erreichbar (" + pending.ip + "), in der " + ProblemNumbers::join(names, " und ");
        NetProblem problem = pending.problem;
        problem.clearedText = text;
        writeLog(NetEvent::Level::info, problem.device + ": " + text, "Netzwerk", true);
        for (auto& r : resolved_)
            if (r.id == problem.id && r.start == problem.start) {
                r.clearedText = text;
                break;
            }
        if (problem.notified && notifyOn()) {
            pendingCleared_.push_back(problem);
            scheduleNoticeFlush();
        }
        changed();
    }
}

// The device is reachable again but not in these sessions: one warning per session, which the
// session watch closes once the member is back; the outage's cleared notice is not sent.
void NetHealth::returnMissing(const std::string& deviceID, const PendingReturn& pending,
                              const std::vector<std::string>& missing) {
    const NetDevice* device = configured(deviceID);
    for (const auto& s : missing) {
        const std::string key = "ma/" + s + "/" + pending.ip;
        const auto labelIt = maLabels_.find(s);
        const std::string label = labelIt == maLabels_.end() ? s : labelIt->second;
        const std::string text = "wieder erreichbar (" + pending.ip + "), aber nicht in der " + label;
        endQuietly("ma/" + s + "/gone", "geht in \u201E" + text + "\u201C auf", key);
        const std::string cleared = sessionBackText(label, std::nullopt);
        afterReturn_.insert(key);
        if (NetProblem* open = openProblem(key)) {
            open->device = pending.problem.device;
            open->text = text;
            open->clearedText = cleared;
            open->suppressedBy.reset();
            if (open->severity != NetSeverity::warning) {
                open->severity = NetSeverity::warning;
                sortProblems();
            }
            writeLog(NetEvent::Level::warning, pending.problem.device + ": " + text, "Netzwerk", false);
            changed();
        } else {
            ProblemCall call;
            call.key = key;
            call.active = true;
            if (device) call.device = ProblemDevice{device->id, device->name, device->monitored};
            call.name = pending.problem.device;
            call.text = [text] { return text; };
            call.severity = NetSeverity::warning;
            call.cleared = cleared;
            set(call);
        }
        const NetProblem* open = problem(key);
        if (pending.problem.notified && notifyOn() && open && !open->notified && !open->maintenance &&
            std::find(pendingRaised_.begin(), pendingRaised_.end(), key) == pendingRaised_.end()) {
            pendingRaised_.push_back(key);
            scheduleNoticeFlush();
        }
    }
}

}  // namespace qv
