// The checks of the console-session watch: clean-ups of problems whose keys no longer fit,
// session-number collisions, sessions that vanish, members that leave, differing versions and
// show files, master changes, master priority changes and node joins.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cctype>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/health/MAKeys.h"
#include "Quorvantis/health/MAPass.h"
#include "Quorvantis/health/SessionProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

std::vector<std::string> maCheckOpenKeys(const std::vector<NetProblem>& problems) {
    std::vector<std::string> keys;
    keys.reserve(problems.size());
    for (const auto& p : problems) keys.push_back(p.id);
    return keys;
}

std::optional<ProblemDevice> maCheckDevice(const std::vector<NetDevice>& devices, const std::string& address) {
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const NetDevice& d) { return d.ip == address; });
    if (it == devices.end()) return std::nullopt;
    return ProblemDevice{it->id, it->name, it->monitored};
}

bool maCheckDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void NetHealth::clearMANow(const std::string& key) {
    const NetProblem* open = problem(key);
    set(SessionProblems::sweep(key, open ? open->severity : NetSeverity::high));
}

// Problems of sessions keyed by a broadcast or unset master, and of sessions that now announce a
// session number, no longer fit any session.
void NetHealth::maCleanBeforeCollisions(const MAPass& pass) {
    for (const auto& key : maCheckOpenKeys(problems_))
        if (key.starts_with("ma/ma2/255.255.255.255") || key.starts_with("ma/ma2/0.0.0.0")) clearMANow(key);
    std::erase_if(maMembers_, [](const auto& entry) {
        return entry.first.starts_with("ma2/255.255.255.255") || entry.first.starts_with("ma2/0.0.0.0");
    });

    std::set<std::string> names, masters;  // names as key pieces
    for (const auto& [key, session] : pass.sessions) {
        if (!key.starts_with("ma2/id/") || session.name.empty()) continue;
        names.insert(MAKeys::piece(session.name));
        if (session.masterIP) masters.insert(*session.masterIP);
    }
    for (const auto& key : maCheckOpenKeys(problems_)) {
        if (!key.starts_with("ma/ma2/") || key.starts_with("ma/ma2/id/")) continue;
        std::string_view rest = std::string_view(key).substr(7);
        if (rest.starts_with("name/")) rest.remove_prefix(5);
        const std::string first(rest.substr(0, rest.find('/')));
        if (names.count(first) || masters.count(first)) clearMANow(key);
    }
    for (const auto& name : names) maMembers_.erase("ma2/name/" + name);
}

void NetHealth::maCollisions(MAPass& pass) {
    for (const auto& [number, addresses] : pass.masters) {
        if (addresses.size() < 2) continue;
        const std::string base = "ma2/id/" + std::to_string(number);
        // Two masters of one number only collide where they are heard on the same adapter.
        std::vector<std::string> adapters;
        for (const auto& address : addresses) {
            const auto it = std::find_if(pass.stations.begin(), pass.stations.end(), [&](const MANetStation& s) {
                return s.version == MANet::Version::ma2 && s.ip == address;
            });
            if (it != pass.stations.end()) adapters.push_back(it->interface);
        }
        const bool active = std::set<std::string>(adapters.begin(), adapters.end()).size() < adapters.size();

        std::vector<const MASession*> further;
        for (const auto& [key, session] : pass.sessions)
            if (key.starts_with(base + "@")) further.push_back(&session);
        if (const auto it = maMembers_.find(base); it != maMembers_.end())
            for (const auto* session : further)
                for (const auto& m : session->members) it->second.erase(m.ip);

        const auto describe = [&](const MASession* session, const std::string& master) {
            return SessionProblems::collisionEntry(session ? std::optional<std::string>(session->name) : std::nullopt,
                                                   session ? static_cast<long>(session->members.size()) : 0,
                                                   MAKeys::addressLabel(master, pass.stations));
        };
        std::vector<std::string> entries;
        const auto own = pass.sessions.find(base);
        const auto primary = pass.primaries.find(number);
        entries.push_back(describe(own == pass.sessions.end() ? nullptr : &own->second,
                                   primary == pass.primaries.end() ? std::string() : primary->second));
        for (const auto* session : further) entries.push_back(describe(session, session->masterIP.value_or("")));
        set(SessionProblems::collision(number, active, std::move(entries)));
    }

    std::erase_if(maMembers_, [&](const auto& entry) {
        return entry.first.find('@') != std::string::npos && !pass.sessions.count(entry.first);
    });
    for (const auto& key : maCheckOpenKeys(problems_)) {
        if (!key.starts_with("ma/ma2/id/")) continue;
        if (key.find('@') != std::string::npos) {
            // "ma2/id/<number>@<master>": the first three pieces after "ma/".
            const auto numberEnd = key.find('/', 10);
            const std::string session = key.substr(3, numberEnd == std::string::npos ? std::string::npos : numberEnd - 3);
            if (!pass.sessions.count(session)) clearMANow(key);
            continue;
        }
        constexpr std::string_view tail = "/collision";
        if (!key.ends_with(tail)) continue;
        const std::string_view between =
            key.size() >= 10 + tail.size() ? std::string_view(key).substr(10, key.size() - 10 - tail.size()) : "";
        bool still = false;
        if (maCheckDigits(between) && between.size() < 10) {
            const auto it = pass.masters.find(std::stoi(std::string(between)));
            still = it != pass.masters.end() && it->second.size() >= 2;
        }
        if (!still) clearMANow(key);
    }
}

void NetHealth::maSessionChecks(MAPass& pass, const MASession& session, const std::string& label) {
    const std::string& k = session.id;
    const Time now = pass.now;
    maLabels_[k] = label;

    // Node joins, each logged once.
    for (const auto& m : session.members) {
        if (m.info.deviceType != 6 || !m.info.joinedAt) continue;
        const auto logged = lastJoinLogged_.find(m.ip);
        if (logged != lastJoinLogged_.end() && logged->second == *m.info.joinedAt) continue;
        lastJoinLogged_[m.ip] = *m.info.joinedAt;
        if (!net_) continue;
        std::vector<std::string> peers;
        for (const auto& mac : m.info.joinedPeers) {
            const auto peer = std::find_if(pass.stations.begin(), pass.stations.end(), [&](const MANetStation& s) {
                std::string lower = s.info.mac;
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
                return lower == mac;
            });
            if (peer != pass.stations.end()) peers.push_back(MAKeys::displayName(*peer));
        }
        std::string text = MAKeys::displayName(m) + ": in " + label + " aufgenommen";
        if (!peers.empty()) {
            text += " (Handschlag mit ";
            for (std::size_t i = 0; i < peers.size(); ++i) text += (i ? ", " : "") + peers[i];
            text += ")";
        }
        net_->log(NetEvent::Level::info, text, "MA-Net");
    }

    // Every member ever seen stays in the record, so that one that left is noticed.
    auto record = maMembers_.count(k) ? maMembers_[k] : std::map<std::string, std::string>{};
    std::vector<const MANetStation*> active;
    auto& activeIPs = pass.activeIPs[k];
    for (const auto& m : session.members)
        if (MAKeys::active(m, now)) {
            active.push_back(&m);
            record[m.ip] = MAKeys::displayName(m);
            activeIPs.insert(m.ip);
        }

    const std::string prefix = "ma/" + k + "/";
    const bool consoleHeard = std::any_of(active.begin(), active.end(), [](const MANetStation* m) {
        return m->version == MANet::Version::ma3 || m->info.deviceType != 6;
    });
    const bool heldBack = std::any_of(afterReturn_.begin(), afterReturn_.end(),
                                      [&](const std::string& key) { return key.starts_with(prefix); });
    const bool gone = !consoleHeard && !heldBack;
    std::optional<ProblemDevice> goneDevice;
    for (const auto& [address, name] : record) {
        auto device = maCheckDevice(pass.devices, address);
        if (!device) continue;
        if (online(device->id) == false) {
            goneDevice = device;
            break;
        }
        if (!goneDevice) goneDevice = device;
    }
    set(SessionProblems::gone(k, label, gone, goneDevice));
    if (gone) {
        const std::string reason = "geht in \u201E" + label + " nicht mehr sichtbar\u201C auf";
        for (const auto& [address, name] : record) endQuietly(prefix + address, reason, prefix + "gone");
        endQuietly(prefix + "version", reason, prefix + "gone");
        endQuietly(prefix + "show", reason, prefix + "gone");
        maMembers_[k] = std::move(record);
        return;
    }

    for (const auto& [address, name] : record) {
        const bool present = activeIPs.count(address) > 0;
        auto device = maCheckDevice(pass.devices, address);
        const std::string key = prefix + address;
        if (afterReturn_.count(key)) {
            set(SessionProblems::memberBack(k, label, address, name, !present, device));
            if (present && !problem(key)) afterReturn_.erase(key);
            continue;
        }
        std::optional<Time> lastSeen;
        for (const auto& m : session.members)
            if (m.ip == address && (!lastSeen || m.lastSeen > *lastSeen)) lastSeen = m.lastSeen;
        set(SessionProblems::memberMissing(k, label, address, name, !present, device, lastSeen));
    }
    maMembers_[k] = std::move(record);

    std::set<std::string> versions, shows;
    for (const auto* m : active) {
        versions.insert(MANet::publicVersion(m->info.softwareVersion));
        shows.insert(m->info.showfile);
    }
    set(SessionProblems::versions(k, label, std::move(versions)));
    set(SessionProblems::showFiles(k, label, std::move(shows)));

    // A master change of a named grandMA2 session is worth a warning.
    if (session.version != MANet::Version::ma2 || session.name.empty() || !session.masterIP) return;
    const std::string masterKey = k.starts_with("ma2/id/") ? k : session.name;
    const auto known = maMaster_.find(masterKey);
    if (known != maMaster_.end() && known->second != *session.masterIP) {
        const std::string from = MAKeys::addressLabel(known->second, pass.stations);
        const std::string to = MAKeys::addressLabel(*session.masterIP, pass.stations);
        if (net_) {
            net_->log(NetEvent::Level::warning, label + ": Master gewechselt von " + from + " zu " + to, "Netzwerk");
            if (net_->config().notify && !maintenanceActive() && poster_) {
                AlarmEvent event;
                event.date = now;
                event.kind = AlarmEvent::Kind::raised;
                event.severity = AlarmSeverity::warning;
                event.text = "Master gewechselt: " + from + " \u2192 " + to;
                poster_(event, label);
            }
        }
    }
    maMaster_[masterKey] = *session.masterIP;
}

void NetHealth::maPriorities(const MAPass& pass) {
    for (const auto& s : pass.stations) {
        if (s.version != MANet::Version::ma2 || !s.info.masterPriority) continue;
        const int now = *s.info.masterPriority;
        const auto known = maPriority_.find(s.ip);
        if (known != maPriority_.end() && known->second != now && net_)
            net_->log(NetEvent::Level::info,
                      "Master-Priorit\u00E4t: " + MAKeys::displayName(s) + " " +
                          MANet::masterPriorityLabel(known->second) + " \u2192 " + MANet::masterPriorityLabel(now),
                      "Netzwerk");
        maPriority_[s.ip] = now;
    }
}

}  // namespace qv
