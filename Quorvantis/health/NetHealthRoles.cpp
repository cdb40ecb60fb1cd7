// Main and backup consoles: the devices marked as main console must still lead their grandMA2
// session, and each backup must be heard, sit in its main console's session and be in step with it.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

#include "Quorvantis/health/MAKeys.h"

namespace qv {

namespace {

const MANetStation* maRoleStation(const std::vector<MANetStation>& stations, const std::string& ip) {
    const auto it = std::find_if(stations.begin(), stations.end(), [&](const MANetStation& s) { return s.ip == ip; });
    return it == stations.end() ? nullptr : &*it;
}

const MASession* maRoleSessionOf(const std::vector<MASession>& sessions, const MANetStation& station) {
    const std::string key = MAKeys::stationKey(station);
    for (const auto& session : sessions)
        if (std::any_of(session.members.begin(), session.members.end(),
                        [&](const MANetStation& m) { return MAKeys::stationKey(m) == key; }))
            return &session;
    return nullptr;
}

}  // namespace

void NetHealth::observeMARoles(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices) {
    std::vector<const NetDevice*> masters, backups;
    for (const auto& d : devices) {
        if (d.maRole == MARole::master) masters.push_back(&d);
        if (d.maRole == MARole::backup) backups.push_back(&d);
    }
    std::set<std::string> raised;
    const auto raise = [&](const NetDevice& device, const std::string& kind, std::string text, NetSeverity severity,
                           double delay) {
        ProblemCall call = ProblemCall::forDevice("ma/role/" + device.id + "/" + kind,
                                                  ProblemDevice{device.id, device.name, device.monitored}, true,
                                                  severity, delay, 10);
        call.text = [text = std::move(text)] { return text; };
        raised.insert(call.key);
        set(call);
    };

    for (const auto* main : masters) {
        const auto* station = maRoleStation(stations, main->ip);
        if (!station) continue;
        const auto* session = maRoleSessionOf(maSessions_, *station);
        if (!session || session->version != MANet::Version::ma2 || !session->masterIP || *session->masterIP == main->ip)
            continue;
        const std::string& leaderIP = *session->masterIP;
        std::string leader = leaderIP;
        const auto device = std::find_if(devices.begin(), devices.end(), [&](const NetDevice& d) { return d.ip == leaderIP; });
        const auto* heard = maRoleStation(stations, leaderIP);
        if (device != devices.end()) leader = device->name;
        else if (heard && !heard->info.name.empty()) leader = heard->info.name;
        raise(*main, "master",
              "ist nicht mehr Master \u2013 " + leader + " f\u00FChrt die Session \u201E" + session->name + "\u201C",
              NetSeverity::high, 5);
    }

    for (const auto* backup : backups) {
        const auto* station = maRoleStation(stations, backup->ip);
        const NetDevice* main = nullptr;
        for (const auto* m : masters) {
            const auto* own = maRoleStation(stations, m->ip);
            if ((!own && !station) || (own && station && own->version == station->version)) {
                main = m;
                break;
            }
        }
        if (!main && !masters.empty()) main = masters.front();
        if (!station) {
            raise(*backup, "missing", "Backup sendet kein MA-Net", NetSeverity::high, 15);
            continue;
        }
        const auto* mainStation = main ? maRoleStation(stations, main->ip) : nullptr;
        const auto* mainSession = mainStation ? maRoleSessionOf(maSessions_, *mainStation) : nullptr;
        if (mainSession) {
            const auto* own = maRoleSessionOf(maSessions_, *station);
            if (!own || own->id != mainSession->id)
                raise(*backup, "session", "Backup ist nicht in der Session von " + main->name, NetSeverity::high, 15);
        }
        const MASync sync = maSync(*station);
        if (sync.kind == MASync::Kind::silent)
            raise(*backup, "silent", "Backup sendet seit \u00FCber 15 s kein MA-Net", NetSeverity::high, 5);
        else if (sync.kind == MASync::Kind::differs)
            raise(*backup, "sync", "Backup nicht synchron: " + sync.text, NetSeverity::warning, 30);
    }

    for (const auto& key : maRoleKeys_) {
        if (raised.count(key)) continue;
        ProblemCall call;
        call.key = key;
        call.recovery = 10;
        set(call);
    }
    maRoleKeys_ = std::move(raised);
}

}  // namespace qv
