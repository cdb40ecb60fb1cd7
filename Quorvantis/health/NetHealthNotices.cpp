// Grouped notices of the health engine: the queue and its flush 10 s after the first entry, the
// wording of a grouped message, the held-back log lines of young outages, short outages, quiet
// endings and the re-check of console sessions after a device returns.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/ProblemNumbers.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/sites/SiteFormat.h"

namespace qv {

namespace {

double noticeSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

std::string noticeReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

void NetHealth::scheduleNoticeFlush() {
    if (noticeFlushScheduled_) return;
    noticeFlushScheduled_ = true;
    std::weak_ptr<NetHealth*> weak = self_;
    noticeFlush_ = mainQueue().postAfter(fromSeconds(noticeDelay), [weak] {
        if (const auto self = weak.lock(); self && *self) (*self)->flushNotices();
    });
}

void NetHealth::queueExtra(const std::string& device, const std::string& text) {
    pendingExtra_.push_back({device, text});
    scheduleNoticeFlush();
}

void NetHealth::flushNotices() {
    const Time now = clock().now();
    noticeFlushScheduled_ = false;
    const auto raised = std::move(pendingRaised_);
    const auto cleared = std::move(pendingCleared_);
    const auto extras = std::move(pendingExtra_);
    pendingRaised_.clear();
    pendingCleared_.clear();
    pendingExtra_.clear();
    if (!notifyOn()) return;

    if (!cleared.empty()) postNotice(cleared, {}, true);

    std::vector<NetProblem> list;
    std::vector<std::string> held;
    for (const auto& key : raised) {
        NetProblem* p = openProblem(key);
        if (!p || p->maintenance) continue;
        if (p->notified && p->notifiedLevel.value_or(NetSeverity::info) >= p->severity) continue;
        if (NetProblem::isOffline(key) && noticeSecondsBetween(p->start, now) < offlineHoldBack) {
            held.push_back(key);
            continue;
        }
        if (key.rfind("drop/", 0) == 0 && p->deviceID && online(*p->deviceID) == false) {
            held.push_back(key);  // no dropout notice while the device is down
            continue;
        }
        if (p->deviceID) {
            if (auto cause = this->cause(key, p->deviceID)) {
                p->suppressedBy = cause;
                writeLog(NetEvent::Level::info, p->device + ": " + p->text + " – Folge des Ausfalls von " + *cause,
                         "Netzwerk", false);
                continue;
            }
        }
        p->notified = true;
        p->notifiedLevel = std::max(p->notifiedLevel.value_or(p->severity), p->severity);
        list.push_back(*p);
    }
    if (std::any_of(list.begin(), list.end(), [](const NetProblem& p) { return p.id.rfind("ma/", 0) == 0; })) save();

    if (!list.empty() || !extras.empty()) {
        for (const auto& extra : extras) {
            NetProblem notice;
            notice.id = "notice/" + UUIDText::random();
            notice.device = extra.device;
            notice.text = extra.text;
            notice.severity = NetSeverity::high;
            notice.start = now;
            list.push_back(std::move(notice));
        }
        std::map<std::string, std::vector<std::string>> behind;
        if (net_) {
            for (const auto& p : list) {
                if (!NetProblem::isOffline(p.id) || !p.deviceID) continue;
                auto& names = behind[p.id];
                for (const auto& d : dependents(*p.deviceID, net_->config().devices))
                    if (online(d.id) == false) names.push_back(d.name);
            }
        }
        postNotice(list, behind, false);
    }
    if (!held.empty()) {
        pendingRaised_.insert(pendingRaised_.end(), held.begin(), held.end());
        scheduleNoticeFlush();
    }
    changed();
}

void NetHealth::postNotice(const std::vector<NetProblem>& problems,
                           const std::map<std::string, std::vector<std::string>>& behind, bool cleared) {
    const Notice notice = noticeText(problems, behind, cleared);
    AlarmEvent event;
    event.date = clock().now();
    event.kind = cleared ? AlarmEvent::Kind::cleared : AlarmEvent::Kind::raised;
    event.severity = notice.alarm ? AlarmSeverity::alarm : AlarmSeverity::warning;
    event.text = notice.text;
    if (poster_) poster_(event, notice.device);
}

NetHealth::Notice NetHealth::noticeText(std::vector<NetProblem> problems,
                                        const std::map<std::string, std::vector<std::string>>& behind, bool cleared) {
    std::stable_sort(problems.begin(), problems.end(), [](const NetProblem& a, const NetProblem& b) {
        if (a.severity != b.severity) return a.severity > b.severity;
        return a.start < b.start;
    });
    Notice notice;
    if (problems.empty()) return notice;
    notice.alarm = problems.front().severity > NetSeverity::average;
    const auto line = [&](const NetProblem& p, bool withDevice) {
        std::string text = withDevice ? p.device + ": " : "";
        text += cleared && p.clearedText ? *p.clearedText : p.text;
        if (cleared && p.end && p.durationInText != true)
            text += " nach " + durationText(noticeSecondsBetween(p.start, *p.end));
        if (const auto found = behind.find(p.id); found != behind.end() && !found->second.empty()) {
            const auto& names = found->second;
            const std::size_t k = names.size();
            std::vector<std::string> shown(names.begin(), names.begin() + static_cast<long>(std::min<std::size_t>(k, 5)));
            text += " – " + std::to_string(k) + (k == 1 ? " Gerät" : " Geräte") + " dahinter ebenfalls weg: " +
                    ProblemNumbers::join(shown, ", ") + (k >= 6 ? " …" : "");
        }
        return text;
    };
    if (problems.size() == 1) {
        notice.device = problems.front().device;
        notice.text = line(problems.front(), false);
        return notice;
    }
    const std::size_t n = problems.size();
    notice.device = std::to_string(n) + " Meldungen";
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 6); ++i) {
        const auto& p = problems[i];
        lines.push_back(cleared ? line(p, true) : std::string(label(p.severity)) + ": " + line(p, true));
    }
    if (n >= 7) lines.push_back("… und " + std::to_string(n - 6) + " weitere");
    notice.text = ProblemNumbers::join(lines, "\n");
    return notice;
}

std::string NetHealth::durationText(double seconds) { return ProblemNumbers::duration(seconds); }

void NetHealth::fillClearedTimes(NetProblem& p, Time end) {
    if (!p.clearedText || p.clearedText->find("{dauer}") == std::string::npos) return;
    const std::string raw = *p.clearedText;
    const std::string dauer = durationText(noticeSecondsBetween(p.start, end));
    const std::string von = SiteFormat::time(p.start);
    const std::string bis = SiteFormat::time(end);
    p.clearedText = noticeReplaceAll(noticeReplaceAll(noticeReplaceAll(raw, "{dauer}", dauer), "{von}", von), "{bis}", bis);
    p.durationInText = true;

    static const std::string head = "hatte die ";
    static const std::string tail = " ({von}–{bis})";
    static const std::string marker = " verlassen – nach {dauer} ";
    if (raw.rfind(head, 0) != 0 || raw.size() < head.size() + tail.size() ||
        raw.compare(raw.size() - tail.size(), tail.size(), tail) != 0)
        return;
    const auto at = raw.find(marker);
    if (at == std::string::npos) return;
    const std::string session = raw.substr(head.size(), at - head.size());
    const std::size_t restStart = at + marker.size();
    if (restStart > raw.size() - tail.size()) return;
    const std::string rest = raw.substr(restStart, raw.size() - tail.size() - restStart);
    if (rest.rfind("in der ", 0) == 0) {
        p.clearedKey = "ma.session.moved";
        p.clearedArgs = std::vector<std::string>{session, rest.substr(7), dauer, von, bis};
    } else {
        p.clearedKey = "ma.session.back";
        p.clearedArgs = std::vector<std::string>{session, dauer, von, bis};
    }
}

void NetHealth::flushHeldOffLog(Time now) {
    for (auto it = heldOffLog_.begin(); it != heldOffLog_.end();) {
        const NetProblem* p = problem(it->first);
        if (!p) {
            it = heldOffLog_.erase(it);
            continue;
        }
        if (noticeSecondsBetween(p->start, now) < offlineHoldBack) {
            ++it;
            continue;
        }
        const auto level = it->second;
        it = heldOffLog_.erase(it);
        if (!p->suppressedBy && !p->maintenance)
            writeLog(level, p->device + ": " + p->text, p->source.value_or("Netzwerk"), false);
    }
}

void NetHealth::noteShortOutage(const std::string& deviceID, Time start, Time end) {
    if (discoveryRunning || !net_) return;
    const NetDevice* device = configured(deviceID);
    if (!device) return;
    if (noticeSecondsBetween(start, end) < 2.5 * net_->config().pingInterval) return;
    dropRuns_[deviceID].push_back({start, end});
    if (!foreignDropout(*device, start, end)) dropouts_[deviceID].push_back({start, end});
}

void NetHealth::queueClosing(const NetProblem& problem, const std::string& text) {
    if (!notifyOn()) return;
    NetProblem copy = problem;
    copy.clearedText = text;
    pendingCleared_.push_back(std::move(copy));
    scheduleNoticeFlush();
}

bool NetHealth::startReturn(const NetProblem& problem) {
    if (!problem.deviceID || !net_) return false;
    const NetDevice* device = configured(*problem.deviceID);
    if (!device) return false;
    const auto seen = observations_.maLastIn.find(device->ip);
    if (seen == observations_.maLastIn.end() || seen->second.sessions.empty()) return false;
    if (noticeSecondsBetween(seen->second.at, problem.start) > 60.0) return false;
    returning_[*problem.deviceID] =
        PendingReturn{problem, device->ip, seen->second.sessions, problem.end.value_or(clock().now())};
    return true;
}

void NetHealth::endQuietly(const std::string& key, const std::string& reason, const std::optional<std::string>& into) {
    pending_.erase(key);
    clearing_.erase(key);
    const auto it = std::find_if(problems_.begin(), problems_.end(), [&](const NetProblem& p) { return p.id == key; });
    if (it == problems_.end()) return;
    const Time now = clock().now();
    NetProblem p = std::move(*it);
    problems_.erase(it);
    p.end = now;
    writeLog(NetEvent::Level::info, p.device + ": " + p.text + " – " + reason, p.source.value_or("Netzwerk"), false);
    pendingRaised_.erase(std::remove(pendingRaised_.begin(), pendingRaised_.end(), key), pendingRaised_.end());
    std::vector<Absorbed> own;
    if (const auto found = absorbed_.find(key); found != absorbed_.end()) {
        own = std::move(found->second);
        absorbed_.erase(found);
    }
    const bool closeWithNotice = p.notified && !p.maintenance;
    if (into) {
        auto& target = absorbed_[*into];
        target.insert(target.end(), own.begin(), own.end());
        if (closeWithNotice) target.push_back({p, now});
    } else {
        for (const auto& entry : own) {
            if (!notifyOn()) break;
            NetProblem q = entry.problem;
            q.clearedText = q.text + " – " + reason;
            pendingCleared_.push_back(std::move(q));
            scheduleNoticeFlush();
        }
        if (closeWithNotice) queueClosing(p, p.text + " – " + reason);
    }
    keepResolved(std::move(p));
    changed();
}

std::string NetHealth::dropoutText(const std::vector<Run>& runs, const std::string& ip) {
    std::vector<std::string> lengths;
    for (const auto& run : runs) {
        const double rounded = std::round(noticeSecondsBetween(run.start, run.end));
        lengths.push_back(std::to_string(rounded < 2 ? 1L : static_cast<long>(rounded)) + " s");
    }
    return std::to_string(runs.size()) + " kurze Aussetzer in 60 s (" + ProblemNumbers::join(lengths, ", ") +
           ") – Kabel/Stecker prüfen (" + ip + ")";
}

std::string NetHealth::rebootText(NetDeviceRole role, int count, const std::string& at) {
    const std::string advice = role == NetDeviceRole::node ? "Netzteil, Kabel und Temperatur prüfen"
                               : count < 2                 ? "Platte prüfen"
                                                           : "Platte, Netzteil und Temperatur prüfen";
    if (count < 2) return "unerwartet neu gestartet (" + at + ") – bei Wiederholung " + advice;
    return std::to_string(count) + "× neu gestartet in 24 h – " + advice;
}

std::string NetHealth::speedText(int mbit) {
    if (mbit < 1000) return std::to_string(mbit) + " Mbit/s";
    return std::to_string(mbit / 1000) + " Gbit/s";
}

}  // namespace qv
