// How console-session problems end when their session is no longer seen at all: a session or a
// member that turned up in another session of the same generation closes with a text naming it,
// version and show-file differences end quietly, and problems carried over a restart close 300 s
// after sessions are visible again unless their own session came back.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

#include "Quorvantis/health/MAKeys.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/notify/Notifier.h"

namespace qv {

namespace {

// Another session of the same generation in which the address is active now (the smallest key).
std::optional<std::string> maEndsElsewhere(const std::map<std::string, std::set<std::string>>& active,
                                           const std::string& address, const std::string& like) {
    for (const auto& [key, addresses] : active)
        if (key != like && NetHealth::maVersion(key) == NetHealth::maVersion(like) && addresses.count(address))
            return key;
    return std::nullopt;
}

}  // namespace

void NetHealth::resolveMA(const std::string& key, const std::string& text, Time now) {
    if (NetProblem* open = openProblem(key)) open->clearedText = text;
    afterReturn_.erase(key);
    resolve(key, now);
}

void NetHealth::endVanishedSessions(const std::set<std::string>& visible, Time now) {
    const auto labelOf = [&](const std::string& session) {
        const auto it = maLabels_.find(session);
        return it == maLabels_.end() ? session : it->second;
    };
    std::vector<std::string> keys;
    for (const auto& p : problems_)
        if (p.id.starts_with("ma/")) keys.push_back(p.id);
    for (const auto& key : keys) {
        const std::string rest = key.substr(3);
        const auto slash = rest.rfind('/');
        if (slash == std::string::npos) continue;
        const std::string session = rest.substr(0, slash);
        const std::string kind = rest.substr(slash + 1);
        if (visible.count(session) || !maMembers_.count(session)) continue;
        if (kind == "gone") {
            for (const auto& [address, name] : maMembers_.at(session))
                if (const auto other = maEndsElsewhere(maActiveIPs_, address, session)) {
                    resolveMA(key, "wieder da als " + labelOf(*other), now);
                    break;
                }
        } else if (MAKeys::isIP(kind)) {
            if (const auto other = maEndsElsewhere(maActiveIPs_, kind, session))
                resolveMA(key, sessionBackText(labelOf(session), labelOf(*other)), now);
        } else if (kind == "version" || kind == "show") {
            endQuietly(key, "Session nicht mehr zu sehen", std::nullopt);
        }
    }
    maEndRestored(visible, now);
}

// Problems taken over from the saved state: settled by the watch while their session is visible,
// closed quietly 300 s after any session was seen again otherwise.
void NetHealth::maEndRestored(const std::set<std::string>& visible, Time now) {
    if (maRestored_.empty()) return;
    if (!maRestoreSeen_ && !visible.empty()) maRestoreSeen_ = now;
    const auto keys = maRestored_;
    for (const auto& key : keys) {
        NetProblem* open = openProblem(key);
        if (!open) {
            maRestored_.erase(key);
            continue;
        }
        if (visible.count(MASaved::sessionOf(key))) continue;
        if (!maRestoreSeen_ || toSeconds(now - *maRestoreSeen_) < 300.0) continue;
        maRestored_.erase(key);
        const NetProblem before = *open;
        open->notified = false;
        const std::string reason = "Abschluss nach Neustart, Session nicht mehr zu sehen";
        endQuietly(key, reason, std::nullopt);
        if (before.notified && !before.maintenance && net_ && net_->config().notify)
            Notifier::postInfo(before.device, before.text + " \u2013 " + reason);
    }
}

}  // namespace qv
