// The console-session watch: once a second the MA-Net stations heard are grouped into sessions,
// each session gets its master, name, fallback consoles and join times, the session checks run in
// between, and the pass ends with the sessions' publication, the re-check of returned devices and
// the main/backup role check.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

#include "Quorvantis/health/MAKeys.h"
#include "Quorvantis/health/MAPass.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

bool maWatchAllZero(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

int maWatchKeyGroup(const std::string& key) {
    if (key.starts_with("ma2/id/")) return 0;
    if (key.starts_with("ma2/name/")) return 1;
    return 2;
}

// The first three dot-separated parts of an address.
std::string maWatchNet24(const std::string& address) {
    std::size_t dots = 0;
    for (std::size_t i = 0; i < address.size(); ++i)
        if (address[i] == '.' && ++dots == 3) return address.substr(0, i);
    return address;
}

}  // namespace

// The session key of one station, or empty when it forms no session of its own.
std::string NetHealth::MAPass::keyOf(const MANetStation& station) const {
    const auto& info = station.info;
    if (station.version == MANet::Version::ma3) {
        if (info.sessionID.empty() || maWatchAllZero(info.sessionID)) return {};
        return "ma3/" + MAKeys::piece(info.sessionID);
    }
    std::string name = info.sessionName;
    if (name.empty() && MAKeys::validMaster(info.masterIP)) {
        const auto it = names.find(info.masterIP);
        if (it != names.end()) name = it->second;
    }
    if (!info.sessionNumber) {
        if (!name.empty()) return MAKeys::nameKey(name);
        if (MAKeys::validMaster(info.masterIP)) return "ma2/" + MAKeys::piece(info.masterIP);
        return {};
    }
    const std::string base = "ma2/id/" + std::to_string(*info.sessionNumber);
    const auto primary = primaries.find(*info.sessionNumber);
    if (primary != primaries.end() && MAKeys::validMaster(info.masterIP) && info.masterIP != primary->second)
        return base + "@" + MAKeys::piece(info.masterIP);
    return base;
}

void NetHealth::observeMA(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices) {
    MAPass pass{stations, devices};
    const auto ma2 = [](const MANetStation& s) { return s.version == MANet::Version::ma2; };

    // Addresses to the session names they announce.
    for (const auto& s : stations)
        if (ma2(s) && !s.info.sessionName.empty()) pass.names[s.ip] = s.info.sessionName;
    const Time t1 = clock().now();

    // The masters of each session number, and the primary one where there are several.
    for (const auto& s : stations)
        if (ma2(s) && (s.info.deviceType == 1 || s.info.deviceType == 2) && s.info.masterIP == s.ip &&
            MAKeys::active(s, t1) && s.info.sessionNumber)
            pass.masters[*s.info.sessionNumber].insert(s.ip);
    for (const auto& [number, addresses] : pass.masters) {
        if (addresses.size() < 2) continue;
        std::string best;
        long bestFollowers = -1;
        for (const auto& address : addresses) {
            const long followers = std::count_if(stations.begin(), stations.end(), [&](const MANetStation& s) {
                return ma2(s) && s.info.masterIP == address;
            });
            if (followers > bestFollowers) {
                best = address;
                bestFollowers = followers;
            }
        }
        pass.primaries[number] = best;
    }

    // Stations into sessions.
    for (const auto& s : stations) {
        const std::string key = pass.keyOf(s);
        if (key.empty()) continue;
        auto [it, created] = pass.sessions.try_emplace(key);
        MASession& session = it->second;
        if (created) {
            session.id = key;
            session.version = s.version;
            if (ma2(s)) session.masterIP = s.info.masterIP;
        }
        session.members.push_back(s);
        if (!s.info.sessionName.empty()) session.name = s.info.sessionName;
    }

    // Nodes without a master of their own join the session they announce, the only one, or the
    // first one with a member in their /24 network.
    std::vector<std::string> candidates;
    for (const auto& [key, session] : pass.sessions)
        if (key.starts_with("ma2/")) candidates.push_back(key);
    std::stable_sort(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
        const int ga = maWatchKeyGroup(a), gb = maWatchKeyGroup(b);
        if (ga != gb) return ga < gb;
        const auto na = pass.sessions.at(a).members.size(), nb = pass.sessions.at(b).members.size();
        if (na != nb) return na > nb;
        return a < b;
    });
    for (const auto& s : stations) {
        if (!ma2(s) || s.info.deviceType != 6 || !s.info.masterIP.empty()) continue;
        std::string chosen;
        if (s.info.joinedSession && pass.sessions.count("ma2/id/" + std::to_string(*s.info.joinedSession)))
            chosen = "ma2/id/" + std::to_string(*s.info.joinedSession);
        else if (candidates.size() == 1)
            chosen = candidates.front();
        else
            for (const auto& key : candidates) {
                const auto& members = pass.sessions.at(key).members;
                if (std::any_of(members.begin(), members.end(), [&](const MANetStation& m) {
                        return maWatchNet24(m.ip) == maWatchNet24(s.ip);
                    })) {
                    chosen = key;
                    break;
                }
            }
        if (chosen.empty()) continue;
        auto& members = pass.sessions.at(chosen).members;
        const std::string own = MAKeys::stationKey(s);
        if (std::none_of(members.begin(), members.end(),
                         [&](const MANetStation& m) { return MAKeys::stationKey(m) == own; }))
            members.push_back(s);
    }

    // The master most members announce, and a name lent by the master's own announcement.
    for (auto& [key, session] : pass.sessions) {
        if (session.version != MANet::Version::ma2) continue;
        std::map<std::string, int> votes;
        for (const auto& m : session.members)
            if (MAKeys::validMaster(m.info.masterIP)) ++votes[m.info.masterIP];
        int most = 0;
        for (const auto& [address, count] : votes)
            if (count > most) {
                most = count;
                session.masterIP = address;
            }
        if (session.name.empty() && session.masterIP) {
            const auto lender = std::find_if(stations.begin(), stations.end(),
                                             [&](const MANetStation& st) { return st.ip == *session.masterIP; });
            if (lender != stations.end() && !lender->info.sessionName.empty()) session.name = lender->info.sessionName;
        }
    }

    maCleanBeforeCollisions(pass);
    pass.now = clock().now();
    const Time t2 = pass.now;
    maCollisions(pass);
    for (const auto& [key, session] : pass.sessions) {
        const std::string label = MAKeys::label(key, session.name, session.version);
        maSessionChecks(pass, session, label);
    }
    maFallbacks(pass);
    if (!maObserveStart_) maObserveStart_ = t2;
    maJoinTimes(pass);
    maPriorities(pass);
    maActiveIPs_ = pass.activeIPs;

    std::set<std::string> visible;
    for (const auto& [key, session] : pass.sessions) visible.insert(key);
    endVanishedSessions(visible, t2);
    std::map<std::string, std::set<std::string>> lastIn;  // address -> the sessions it is active in
    for (const auto& [key, addresses] : maActiveIPs_)
        for (const auto& address : addresses) lastIn[address].insert(key);
    for (auto& [address, in] : lastIn) observations_.maLastIn[address] = SessionSighting{std::move(in), t2};
    checkReturns(t2);

    std::vector<MASession> list;
    list.reserve(pass.sessions.size());
    for (auto& [key, session] : pass.sessions) list.push_back(std::move(session));
    publishMASessions(std::move(list), t2);
    observeMARoles(stations, devices);
}

// Consoles that would take over as master: the active consoles other than the master with the
// highest master priority among 1, 2 and 3.
void NetHealth::maFallbacks(MAPass& pass) {
    for (auto& [key, session] : pass.sessions) {
        if (session.version != MANet::Version::ma2 || !session.masterIP || !MAKeys::validMaster(*session.masterIP))
            continue;
        int best = 0;
        std::set<std::string> chosen;
        for (const auto& m : session.members) {
            if (m.ip == *session.masterIP || m.info.deviceType != 1 || !MAKeys::active(m, pass.now)) continue;
            const int priority = m.info.masterPriority.value_or(0);
            if (priority < 1 || priority > 3 || priority < best) continue;
            if (priority > best) chosen.clear();
            best = priority;
            chosen.insert(m.ip);
        }
        session.fallbackIPs = std::vector<std::string>(chosen.begin(), chosen.end());
    }
}

// When each active station was first seen in its current session; stations seen within the
// first 30 s of watching may have been there before and carry the observation start.
void NetHealth::maJoinTimes(MAPass& pass) {
    std::map<std::string, std::string> table;  // station key -> session key
    for (const auto& [key, session] : pass.sessions)
        for (const auto& m : session.members) {
            if (!MAKeys::active(m, pass.now)) continue;
            const bool offline = std::any_of(pass.devices.begin(), pass.devices.end(), [&](const NetDevice& d) {
                return d.ip == m.ip && online(d.id) == false;
            });
            if (!offline) table[MAKeys::stationKey(m)] = key;
        }
    std::erase_if(maJoined_, [&](const auto& entry) {
        const auto it = table.find(entry.first);
        return it == table.end() || it->second != entry.second.session;
    });
    const bool early = toSeconds(pass.now - *maObserveStart_) < 30.0;
    for (const auto& [station, session] : table)
        maJoined_.try_emplace(station, MAJoin{session, early ? *maObserveStart_ : pass.now, early});
    for (auto& [key, session] : pass.sessions) {
        std::map<std::string, Time> since;
        std::set<std::string> atStart;
        for (const auto& m : session.members) {
            const auto it = maJoined_.find(MAKeys::stationKey(m));
            if (it == maJoined_.end() || it->second.session != key) continue;
            since[m.ip] = it->second.at;
            if (it->second.atStart) atStart.insert(m.ip);
        }
        session.sessionSince = std::move(since);
        session.sinceStart = std::vector<std::string>(atStart.begin(), atStart.end());
    }
}

}  // namespace qv
