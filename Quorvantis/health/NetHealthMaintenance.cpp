// Acknowledgement and maintenance of the health engine. As a client each operation becomes an
// action for the server; the result comes back with the mirrored state.
#include "Quorvantis/health/NetHealth.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteActionSender.h"
#include "core/foundation/AppLocale.h"

#include <memory>

namespace qv {

namespace {

void sendHealthAction(const std::string& name, const nlohmann::json& payload) {
    if (auto* sender = RemoteActionSender::installed()) sender->send(name, payload);
}

// The end of a maintenance: abbreviated date and short time in the program's locale.
std::string maintenanceEndText(Clock::WallTime until) { return AppLocale::formatDateTime(until); }

}  // namespace

void NetHealth::acknowledge(const std::string& key, const std::string& note) {
    if (client_) {
        sendHealthAction("health.ack", {{"id", key}, {"note", note}});
        return;
    }
    NetProblem* p = openProblem(key);
    if (!p) return;
    p->acknowledged = true;
    p->ackNote = note;
    p->ackDate = clock().now();
    writeLog(NetEvent::Level::info, "Bestätigt: " + p->device + ": " + p->text + (note.empty() ? "" : " – " + note),
             "Netzwerk", false);
    // The acknowledged slow link becomes the port's new reference speed at the next reading.
    static const std::string speedSuffix = "/speed";
    if (key.rfind("port/", 0) == 0 && key.size() >= 5 + speedSuffix.size() &&
        key.compare(key.size() - speedSuffix.size(), speedSuffix.size(), speedSuffix) == 0) {
        const std::string portKey = key.substr(5, key.size() - 5 - speedSuffix.size());
        if (const auto it = portLast_.find(portKey); it != portLast_.end()) it->second.maxSpeed = 0;
    }
    changed();
}

void NetHealth::setMaintenance(std::optional<Time> until) {
    if (client_) {
        nlohmann::json payload = nlohmann::json::object();
        if (until) payload["until"] = toUnixSeconds(*until);
        sendHealthAction("health.maintenance", payload);
        return;
    }
    maintenanceUntil_ = until;
    writeLog(NetEvent::Level::info,
             until ? "Wartungsmodus an bis " + maintenanceEndText(*until) + " – Alarme werden nur protokolliert"
                   : "Wartungsmodus beendet",
             "Netzwerk", false);
    save();
    changed();
}

void NetHealth::setMaintenance(const std::string& deviceID, std::optional<Time> until) {
    if (client_) {
        nlohmann::json payload{{"device", deviceID}};
        if (until) payload["until"] = toUnixSeconds(*until);
        sendHealthAction("health.maintenance", payload);
        return;
    }
    if (until) deviceMaintenance_[deviceID] = *until;
    else deviceMaintenance_.erase(deviceID);
    save();
    changed();
}

bool NetHealth::maintenanceActive() const { return maintenanceUntil_ && *maintenanceUntil_ > clock().now(); }

bool NetHealth::inMaintenance(const std::optional<std::string>& deviceID) const {
    if (maintenanceActive()) return true;
    if (!deviceID) return false;
    const auto it = deviceMaintenance_.find(*deviceID);
    return it != deviceMaintenance_.end() && it->second > clock().now();
}

}  // namespace qv
