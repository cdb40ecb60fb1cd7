// The health engine in client mode: the snapshot a server sends, taking it over on a client, the
// series points a client fetches on demand, and the server's handlers of the health actions.
#include "Quorvantis/health/NetHealth.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemoteError.h"
#include "Quorvantis/health/RemoteHistoryCache.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

// Keys read as device ids; an entry whose key is none is dropped.
template <typename Value>
std::map<std::string, Value> healthUUIDKeys(const std::map<std::string, Value>& map) {
    std::map<std::string, Value> out;
    for (const auto& [key, value] : map)
        if (auto id = UUIDText::canonical(key)) out[*id] = value;
    return out;
}

// A device the server's configuration holds, by its id text; none for anything else, so that a
// client cannot fill the maintenance table with ids of devices that do not exist.
std::optional<std::string> healthConfiguredDevice(const NetHealth& health, const std::string& text) {
    const auto id = UUIDText::canonical(text);
    if (!id || !health.monitor()) return std::nullopt;
    for (const auto& device : health.monitor()->config().devices)
        if (UUIDText::canonical(device.id) == id) return device.id;
    return std::nullopt;
}

// Whether a configuration from a client keeps every list within what the engine is meant to hold.
bool healthConfigListsBounded(const HealthConfig& config) {
    for (const auto* list : {&config.ntpServers, &config.backupFolders, &config.ndiExpected, &config.ndiDiscoveryServers})
        if (list->size() > NetHealth::maxRemoteConfigList) return false;
    return true;
}

// The start of a refusal of a payload that does not read, before the field it names.
const std::string healthRefusal = "Ungültige Anfrage";

// Whether the body holds at least one member of a health configuration.
bool healthConfigNamesAny(const nlohmann::json& body) {
    const auto names = HealthConfig{}.toJSON();
    for (const auto& [name, value] : names.items())
        if (body.contains(name)) return true;
    return false;
}

void healthAnswerOK(const RemoteActions::Answer& answer) { answer(std::string(R"({"ok":true})"), nullptr); }

// The handler's body as JSON; a body that does not read is answered with the error.
std::optional<nlohmann::json> healthActionBody(const std::string& payload, const RemoteActions::Answer& answer) {
    try {
        auto body = RemoteStateJSON::decode(payload);
        if (body.is_object()) return body;
    } catch (const RemoteDecodingError&) {
    }
    answer(std::nullopt, std::make_exception_ptr(RemoteDecodingError("Die Anfrage passt nicht.")));
    return std::nullopt;
}

}  // namespace

HealthRemoteState NetHealth::remoteState() const {
    HealthRemoteState state;
    state.problems = problems_;
    state.config = config_;
    state.maintenanceUntil = maintenanceUntil_;
    state.deviceMaintenance = healthUUIDKeys(deviceMaintenance_);
    state.detectedVLAN = healthUUIDKeys(detectedVLAN_);
    for (const auto& [child, parent] : healthUUIDKeys(autoParent_))
        if (auto id = UUIDText::canonical(parent)) state.autoParent[child] = *id;
    state.macVLANs = macVLANs_;
    state.maSessions = maSessions_;
    state.downAdapters = downAdapters_;
    state.missingAdapters = missingAdapters_;
    state.hostReboots = healthUUIDKeys(hostReboots_);
    return state;
}

void NetHealth::applyRemote(const HealthRemoteState& state) {
    if (state.problems != problems_) problems_ = state.problems;
    if (!(state.config == config_)) config_ = state.config;  // a client writes no file and sends nothing back
    maintenanceUntil_ = state.maintenanceUntil;
    deviceMaintenance_ = healthUUIDKeys(state.deviceMaintenance);
    detectedVLAN_ = healthUUIDKeys(state.detectedVLAN);
    hostReboots_ = healthUUIDKeys(state.hostReboots);
    autoParent_.clear();
    for (const auto& [child, parent] : healthUUIDKeys(state.autoParent))
        if (auto id = UUIDText::canonical(parent)) autoParent_[child] = *id;
    macVLANs_ = state.macVLANs;
    maSessions_ = state.maSessions;
    downAdapters_ = state.downAdapters;
    missingAdapters_ = state.missingAdapters;
    changed();
}

void NetHealth::applyRemoteLog(const HealthLogState& state) {
    if (state.resolved == resolved_) return;
    resolved_ = state.resolved;
    changed();
}

std::vector<std::array<double, 2>> NetHealth::remoteSeries(const std::string& key, bool week) const {
    const auto& map = week ? quarterSeries_ : minuteSeries_;
    std::vector<std::array<double, 2>> out;
    const auto it = map.find(key);
    if (it == map.end()) return out;
    for (const auto& [date, value] : it->second.points(week ? 900.0 : 60.0)) out.push_back({toUnixSeconds(date), value});
    return out;
}

std::vector<HealthPoint> NetHealth::remoteHistory(const std::string& key, bool week) const {
    std::weak_ptr<NetHealth*> weak = self_;
    return RemoteHistoryCache::shared().read(key, week, [weak] {
        if (const auto self = weak.lock(); self && *self) (*self)->changed();
    });
}

void NetHealth::resetTempBase() {
    // A client's baselines are the server's: the reset happens there.
    if (client_) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("health.resetTempBase", nlohmann::json::object());
        return;
    }
    tempBase_.clear();
    if (!dryRun) UserDefaults::standard().remove(tempBaseKey);
}

void NetHealth::registerRemote(NetHealth& health, bool client) {
    std::weak_ptr<NetHealth*> weak = health.self_;
    const auto engine = [weak]() -> NetHealth* {
        const auto self = weak.lock();
        return self ? *self : nullptr;
    };
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<HealthRemoteState>>(
        "health", 2.0, [engine] { return engine() ? engine()->remoteState() : HealthRemoteState{}; },
        [engine](const HealthRemoteState& state) {
            if (auto* h = engine()) h->applyRemote(state);
        }));
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<HealthLogState>>(
        "healthlog", 10.0, [engine] { return engine() ? HealthLogState{engine()->resolved()} : HealthLogState{}; },
        [engine](const HealthLogState& state) {
            if (auto* h = engine()) h->applyRemoteLog(state);
        }));
    if (client) return;

    auto& actions = RemoteActions::handlers();
    const auto withEngine = [engine](auto run) {
        return [engine, run](const std::string& payload, RemoteActions::Answer answer) {
            auto* h = engine();
            const auto body = healthActionBody(payload, answer);
            if (!body) return;
            if (!h) {
                answer(std::nullopt, std::make_exception_ptr(std::runtime_error("Die Netzwerk-Gesundheit läuft nicht.")));
                return;
            }
            run(*h, *body, answer);
        };
    };
    actions["health.ack"] = withEngine([](NetHealth& h, const nlohmann::json& body, const RemoteActions::Answer& answer) {
        // The problem's key is needed; the note may be missing. Read before anything is marked.
        const RemoteRecordReader request(body, healthRefusal);
        const auto key = request.text("id");
        h.acknowledge(key, request.optionalText("note").value_or(std::string()));
        healthAnswerOK(answer);
    });
    actions["health.maintenance"] = withEngine([](NetHealth& h, const nlohmann::json& body, const RemoteActions::Answer& answer) {
        // A member of the wrong type fails the command: taken as absent, a mistyped device would
        // become the whole network's maintenance. An end that is no finite time cannot be a date.
        std::optional<Time> until;
        if (const auto it = body.find("until"); it != body.end() && !it->is_null()) {
            const auto seconds = RemoteStateJSON::number(*it);
            if (!seconds || !std::isfinite(*seconds)) throw RemoteDecodingError("Die Anfrage passt nicht.");
            until = Time{} + fromSeconds(*seconds);
        }
        const auto device = body.find("device");
        if (device != body.end() && !device->is_null() && !device->is_string())
            throw RemoteDecodingError("Die Anfrage passt nicht.");
        if (device != body.end() && device->is_string()) {
            const auto id = healthConfiguredDevice(h, device->get<std::string>());
            if (!id) throw NetworkRemoteError::unknown("Gerät");
            h.setMaintenance(*id, until);
        } else {
            h.setMaintenance(until);
        }
        healthAnswerOK(answer);
    });
    actions["health.config"] = withEngine([](NetHealth& h, const nlohmann::json& body, const RemoteActions::Answer& answer) {
        // Members read tolerantly fall back to their defaults: a body that holds none of them would
        // put every threshold back to its default, which no client means to send.
        if (!healthConfigNamesAny(body)) throw RemoteDecodingError(healthRefusal + ": keine Einstellung der Netzwerk-Gesundheit");
        const auto config = HealthConfig::fromJSON(body);
        if (!config) throw RemoteDecodingError("Die Anfrage passt nicht.");
        if (!healthConfigListsBounded(*config)) throw RemoteDecodingError(NetHealth::configListsTooLong);
        h.setConfig(*config);
        healthAnswerOK(answer);
    });
    actions["health.resetTempBase"] = withEngine([](NetHealth& h, const nlohmann::json&, const RemoteActions::Answer& answer) {
        h.resetTempBase();
        healthAnswerOK(answer);
    });
    actions["health.series"] = withEngine([](NetHealth& h, const nlohmann::json& body, const RemoteActions::Answer& answer) {
        const auto key = body.find("key");
        const auto week = body.find("week");
        if (key == body.end() || !key->is_string() || week == body.end() || !week->is_boolean()) {
            answer(std::nullopt, std::make_exception_ptr(RemoteDecodingError("Die Anfrage passt nicht.")));
            return;
        }
        answer(RemoteStateJSON::encode(h.remoteSeries(key->get<std::string>(), week->get<bool>())), nullptr);
    });
}

}  // namespace qv
