// The problem store of the health engine: start-up, the raise-or-clear call, opening, escalating
// and resolving problems, silencing devices, the order of the open list, the settings and the
// housekeeping tick.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/health/ConditionProblems.h"
#include "Quorvantis/health/HistoryWork.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/remote/RemoteSync.h"

namespace qv {

bool NetHealth::dryRun = false;
bool NetHealth::discoveryRunning = false;
double NetHealth::tempRiseDelay = 180.0;

namespace {

double healthSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

// The log lines kept while no network monitor is attached, handed to it when it attaches.
constexpr std::size_t healthUnattachedLogLimit = 500;

}  // namespace

NetHealth::NetHealth(std::filesystem::path folder, bool client)
    : folder_(std::move(folder)),
      client_(client),
      poster_([](const AlarmEvent& event, const std::string& title) { Notifier::post(event, title); }),
      self_(std::make_shared<NetHealth*>(this)) {
    knownAdapters_ = loadKnownAdapters();
    tempBase_ = loadTempBase();
    tempBaseSaved_ = clock().now();
    if (!client_) {
        loadState();
        startHistoryLoad();
    }
}

NetHealth::~NetHealth() {
    *self_ = nullptr;
    noticeFlush_.cancel();
    detach();
}

void NetHealth::attach(NetworkMonitor* monitor) {
    if (net_ == monitor) return;
    detach();
    net_ = monitor;
    if (!net_) return;
    net_->setHealth(this, this);
    auto kept = std::move(unattachedLog_);
    unattachedLog_.clear();
    for (const auto& event : kept) net_->log(event.level, event.text, event.source, event.cleared.value_or(false));
}

void NetHealth::detach() {
    if (net_ && net_->health() == this) net_->setHealth(nullptr, nullptr);
    net_ = nullptr;
}

void NetHealth::startHousekeeping() {
    if (housekeeping_.isActive()) return;
    lastTick_ = clock().monotonicNow();
    std::weak_ptr<NetHealth*> weak = self_;
    housekeeping_ = RepeatingTimer(fromSeconds(housekeepingInterval), [weak] {
        const auto self = weak.lock();
        if (!self || !*self) return;
        NetHealth& health = **self;
        // The ping rounds run the housekeeping themselves; this only covers the time without them.
        if (clock().monotonicNow() - health.lastTick_ >= fromSeconds(housekeepingInterval)) health.tick();
    });
}

int NetHealth::observe(std::function<void()> observer) {
    const int token = nextObserver_++;
    observers_[token] = std::move(observer);
    return token;
}

void NetHealth::unobserve(int token) { observers_.erase(token); }

void NetHealth::changed() {
    const auto observers = observers_;
    for (const auto& [token, observer] : observers) observer();
}

const NetProblem* NetHealth::problem(const std::string& key) const {
    const auto it = std::find_if(problems_.begin(), problems_.end(), [&](const NetProblem& p) { return p.id == key; });
    return it == problems_.end() ? nullptr : &*it;
}

NetProblem* NetHealth::openProblem(const std::string& key) { return const_cast<NetProblem*>(problem(key)); }

void NetHealth::writeLog(NetEvent::Level level, const std::string& text, const std::string& source, bool cleared) {
    if (net_) {
        net_->log(level, text, source, cleared);
        return;
    }
    // Without a monitor the line is kept for it rather than lost.
    NetEvent event{{}, clock().now(), level, text, source, std::nullopt};
    if (cleared) event.cleared = true;
    unattachedLog_.push_back(std::move(event));
    if (unattachedLog_.size() > healthUnattachedLogLimit) unattachedLog_.erase(unattachedLog_.begin());
}

bool NetHealth::notifyOn() const { return net_ ? net_->config().notify : NetConfig{}.notify; }

void NetHealth::setConfig(const HealthConfig& config) {
    const HealthConfig next = config.sanitized();
    if (next == config_) return;
    if (client_) {
        // The server owns the settings; what it sends back arrives with the mirrored state, and
        // state being applied from the server is not echoed back to it.
        if (!RemoteSync::synced() || RemoteSync::applying()) return;
        if (auto* sender = RemoteActionSender::installed())
            sender->send("health.config", nlohmann::json::parse(next.toJSON().dump()));
        return;
    }
    config_ = next;
    save();
    changed();
}

void NetHealth::condition(const std::string& key, bool active, std::optional<std::string> name,
                          std::function<std::string()> text, const std::string& cleared,
                          std::optional<std::string> source) {
    set(ConditionProblems::condition(key, active, std::move(name), std::move(text), cleared, std::move(source)));
}

void NetHealth::set(const ProblemCall& call) {
    const Time now = clock().now();
    const std::string& key = call.key;
    if (call.device && !call.device->monitored) {
        silence({call.device->id});
        return;
    }
    if (call.active) {
        clearing_.erase(key);
        if (NetProblem* open = openProblem(key)) {
            std::string text = call.text();
            const auto cause = call.device ? this->cause(key, call.device->id) : std::nullopt;
            bool any = false;
            if (open->text != text) {
                open->text = std::move(text);
                any = true;
            }
            if (open->suppressedBy != cause) {
                const bool hadCause = open->suppressedBy.has_value();
                open->suppressedBy = cause;
                any = true;
                // Held back as the consequence of another failure, announced once that failure has gone.
                if (hadCause && !cause && !open->notified && !inMaintenance(open->deviceID)) announce(*open, true);
            }
            if (call.cleared && open->clearedText != call.cleared) {
                open->clearedText = call.cleared;
                any = true;
            }
            if (call.device && open->deviceID != call.device->id) {
                open->deviceID = call.device->id;
                any = true;
            }
            if (open->severity != call.severity) {
                const NetSeverity old = open->severity;
                open->severity = call.severity;
                sortProblems();
                any = true;
                if (call.severity > old)
                    if (const NetProblem* moved = problem(key)) escalate(*moved);
            }
            if (any) changed();
            return;
        }
        const Time firstSeen = pending_.try_emplace(key, now).first->second;
        if (healthSecondsBetween(firstSeen, now) < call.delay) return;
        pending_.erase(key);

        NetProblem p;
        p.id = key;
        if (call.device) p.deviceID = call.device->id;
        p.device = call.label();
        p.text = call.text();
        p.severity = call.severity;
        p.start = call.since ? std::min(*call.since, firstSeen) : firstSeen;
        if (call.device) p.suppressedBy = cause(key, call.device->id);
        p.maintenance = inMaintenance(p.deviceID);
        p.clearedText = call.cleared;
        p.source = call.source;
        problems_.push_back(std::move(p));
        sortProblems();
        if (const NetProblem* opened = problem(key)) announce(*opened, true);
        changed();
        return;
    }

    pending_.erase(key);
    NetProblem* open = openProblem(key);
    if (!open) return;
    auto& entry = clearing_.try_emplace(key, Clearing{now, call.recovery}).first->second;
    entry.recovery = call.recovery;
    if (healthSecondsBetween(entry.since, now) < call.recovery) return;
    if (call.cleared) open->clearedText = call.cleared;
    resolve(key, now);
}

NetEvent::Level NetHealth::logLevel(const NetProblem& problem) const {
    const bool below = problem.severity < config_.notifyFrom;
    if (below) return problem.severity <= NetSeverity::warning ? NetEvent::Level::info : NetEvent::Level::warning;
    return problem.severity >= NetSeverity::high ? NetEvent::Level::alarm : NetEvent::Level::warning;
}

void NetHealth::queueRaise(const NetProblem& problem) {
    if (problem.severity < config_.notifyFrom || !notifyOn()) return;
    pendingRaised_.push_back(problem.id);
    scheduleNoticeFlush();
}

void NetHealth::queueClearing(const NetProblem& problem) {
    if (!notifyOn()) return;
    pendingCleared_.push_back(problem);
    scheduleNoticeFlush();
}

// Without a monitor the line is kept for it and the notice still goes out: a problem raised
// before the monitor attached is not lost.
void NetHealth::announce(const NetProblem& p, bool raised) {
    const Time now = clock().now();
    const std::string base = p.device + ": " + p.text;
    const std::string source = p.source.value_or("Netzwerk");
    if (raised) {
        if (p.maintenance) {
            writeLog(NetEvent::Level::info, "[Wartung] " + base, source, false);
        } else if (p.suppressedBy) {
            writeLog(NetEvent::Level::info, base + " – Folge des Ausfalls von " + *p.suppressedBy, source, false);
        } else if (NetProblem::isOffline(p.id) && healthSecondsBetween(p.start, now) < offlineHoldBack) {
            heldOffLog_[p.id] = logLevel(p);
            queueRaise(p);
        } else {
            writeLog(logLevel(p), base, source, false);
            queueRaise(p);
        }
        return;
    }

    const double duration = std::trunc(healthSecondsBetween(p.start, p.end.value_or(now)));
    if (NetProblem::isOffline(p.id) && p.deviceID) returnedAt_[*p.deviceID] = p.end.value_or(now);
    const bool returning = NetProblem::isOffline(p.id) && startReturn(p);

    if (const auto found = absorbed_.find(p.id); found != absorbed_.end()) {
        const auto entries = std::move(found->second);
        absorbed_.erase(found);
        const std::string ending = p.clearedText.value_or("Behoben: " + p.text);
        for (const auto& entry : entries) {
            NetProblem q = entry.problem;
            q.clearedText = q.text + " – beendet mit „" + ending + "“";
            queueClearing(q);
        }
    }

    const std::string sessionNote = returning ? " – prüfe Session (bis 120 s)" : "";
    const auto held = heldOffLog_.find(p.id);
    if (held == heldOffLog_.end()) {
        std::string text = p.clearedText ? p.device + ": " + *p.clearedText : "Behoben: " + base;
        if (p.durationInText != true) text += " (nach " + durationText(duration) + ")";
        writeLog(NetEvent::Level::info, text + sessionNote, source, true);
    } else {
        heldOffLog_.erase(held);
        const long seconds = std::max(1L, static_cast<long>(duration));
        writeLog(NetEvent::Level::warning,
                 p.device + ": kurz nicht erreichbar (" + std::to_string(seconds) + " s)" + sessionNote, source, false);
    }
    if (!returning && p.notified) queueClearing(p);
}

void NetHealth::escalate(const NetProblem& p) {
    if (p.maintenance || p.suppressedBy || p.severity < config_.notifyFrom) return;
    if (p.notifiedLevel.value_or(NetSeverity::info) >= p.severity && p.notified) return;
    const auto level = p.severity >= NetSeverity::high ? NetEvent::Level::alarm : NetEvent::Level::warning;
    writeLog(level, p.device + ": " + p.text + " – Stufe jetzt " + std::string(label(p.severity)),
             p.source.value_or("Netzwerk"), false);
    if (notifyOn() && std::find(pendingRaised_.begin(), pendingRaised_.end(), p.id) == pendingRaised_.end()) {
        pendingRaised_.push_back(p.id);
        scheduleNoticeFlush();
    }
}

void NetHealth::resolve(const std::string& key, Time time) {
    clearing_.erase(key);
    if (NetProblem::isOffline(key) &&
        std::find(pendingRaised_.begin(), pendingRaised_.end(), key) != pendingRaised_.end()) {
        const NetProblem* open = problem(key);
        if (open && !open->notified && healthSecondsBetween(open->start, time) >= offlineHoldBack) {
            // An outage that lasted 6 s is announced before its clearing: its raise goes out at once
            // on its own, and the other queued notices keep their schedule.
            auto keptRaised = pendingRaised_;
            keptRaised.erase(std::remove(keptRaised.begin(), keptRaised.end(), key), keptRaised.end());
            auto keptCleared = std::move(pendingCleared_);
            auto keptExtra = std::move(pendingExtra_);
            const bool keptScheduled = noticeFlushScheduled_;
            pendingRaised_ = {key};
            pendingCleared_.clear();
            pendingExtra_.clear();
            flushNotices();
            keptRaised.insert(keptRaised.end(), pendingRaised_.begin(), pendingRaised_.end());
            pendingRaised_ = std::move(keptRaised);
            pendingCleared_ = std::move(keptCleared);
            pendingExtra_ = std::move(keptExtra);
            noticeFlushScheduled_ = keptScheduled || noticeFlushScheduled_;
        }
    }
    const auto it = std::find_if(problems_.begin(), problems_.end(), [&](const NetProblem& p) { return p.id == key; });
    if (it == problems_.end()) return;
    NetProblem p = std::move(*it);
    problems_.erase(it);
    p.end = time;
    fillClearedTimes(p, time);
    if (NetProblem::isOffline(key) && !p.notified && p.deviceID && healthSecondsBetween(p.start, time) < offlineHoldBack)
        noteShortOutage(*p.deviceID, p.start, time);
    announce(p, false);
    keepResolved(std::move(p));
    changed();
}

void NetHealth::keepResolved(NetProblem problem) {
    resolved_.insert(resolved_.begin(), std::move(problem));
    if (resolved_.size() > maxResolved) resolved_.resize(maxResolved);
    save();
}

void NetHealth::silence(const std::set<std::string>& ids) {
    const auto before = problems_.size();
    std::erase_if(problems_, [&](const NetProblem& p) { return p.deviceID && ids.count(*p.deviceID); });
    std::erase_if(pending_, [&](const auto& entry) {
        return std::any_of(ids.begin(), ids.end(),
                           [&](const std::string& id) { return entry.first.find(id) != std::string::npos; });
    });
    if (problems_.size() != before) changed();
}

void NetHealth::sortProblems() {
    std::stable_sort(problems_.begin(), problems_.end(), [](const NetProblem& a, const NetProblem& b) {
        if (a.severity != b.severity) return a.severity > b.severity;
        return a.start < b.start;
    });
}

void NetHealth::tick() {
    const Time now = clock().now();
    lastTick_ = clock().monotonicNow();
    flushHeldOffLog(now);
    if (maintenanceUntil_ && *maintenanceUntil_ <= now) {
        maintenanceUntil_.reset();
        writeLog(NetEvent::Level::info, "Wartungsmodus beendet", "Netzwerk", false);
        save();
        changed();
    }
    std::erase_if(deviceMaintenance_, [&](const auto& entry) { return entry.second <= now; });
    std::vector<std::string> due;
    for (const auto& [key, entry] : clearing_)
        if (healthSecondsBetween(entry.since, now) >= entry.recovery) due.push_back(key);
    for (const auto& key : due) resolve(key, now);
    checkReturns(now);
    recheckCauses(now);
    closeOrphanedAbsorbed(now);
    refreshTopology(now);
    seriesStep(now);
}

void NetHealth::recheckCauses(Time now) {
    (void)now;
    bool any = false;
    for (auto& p : problems_) {
        if (!p.deviceID) continue;
        auto cause = this->cause(p.id, p.deviceID);
        if (cause == p.suppressedBy) continue;
        const bool hadCause = p.suppressedBy.has_value();
        p.suppressedBy = std::move(cause);
        any = true;
        if (hadCause && !p.suppressedBy && !p.notified && !inMaintenance(p.deviceID)) announce(p, true);
    }
    if (any) changed();
}

void NetHealth::closeOrphanedAbsorbed(Time now) {
    for (auto it = absorbed_.begin(); it != absorbed_.end();) {
        const bool targetAlive = problem(it->first) || pending_.count(it->first);
        const bool old = std::any_of(it->second.begin(), it->second.end(),
                                     [&](const Absorbed& a) { return healthSecondsBetween(a.at, now) > 60.0; });
        if (targetAlive || !old) {
            ++it;
            continue;
        }
        const auto entries = std::move(it->second);
        it = absorbed_.erase(it);
        if (!notifyOn()) continue;
        for (const auto& entry : entries) {
            NetProblem q = entry.problem;
            q.clearedText = q.text + " – beendet";
            pendingCleared_.push_back(std::move(q));
            scheduleNoticeFlush();
        }
    }
}

}  // namespace qv
