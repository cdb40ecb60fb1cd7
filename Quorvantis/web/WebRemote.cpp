#include "Quorvantis/web/WebRemote.h"

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qv {

nlohmann::json WebRemoteState::toJSON() const {
    nlohmann::json o;
    o["config"] = nlohmann::json(config.toJSON());
    o["running"] = running;
    o["errors"] = errors;
    o["tailscale"] = tailscale.mirrorJSON();
    nlohmann::json summary{{"pinSet", info.pinSet}, {"sessions", info.sessions}, {"urls", info.urls}};
    if (info.httpsURL) summary["httpsURL"] = *info.httpsURL;
    o["info"] = summary;
    o["devices"] = nlohmann::json::array();  // push subscriptions are not part of this build
    return o;
}

std::optional<WebRemoteState> WebRemoteState::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto has = [&value](const char* key, auto check) { return value.contains(key) && check(value.at(key)); };
    if (!has("config", [](const auto& v) { return v.is_object(); }) ||
        !has("running", [](const auto& v) { return v.is_boolean(); }) ||
        !has("errors", [](const auto& v) { return v.is_array(); }) || !has("info", [](const auto& v) { return v.is_object(); }) ||
        !has("devices", [](const auto& v) { return v.is_array(); }))
        return std::nullopt;
    const auto tailscale = TailscaleInfo::fromMirrorJSON(value.contains("tailscale") ? value["tailscale"] : nlohmann::json());
    if (!tailscale) return std::nullopt;
    const auto& info = value["info"];
    if (!info.contains("pinSet") || !info["pinSet"].is_boolean() || !info.contains("sessions") ||
        !info["sessions"].is_number_integer() || !info.contains("urls") || !info["urls"].is_array())
        return std::nullopt;
    WebRemoteState state;
    state.config = WebConfig::fromJSON(value["config"]);
    state.running = value["running"].get<bool>();
    for (const auto& e : value["errors"])
        if (e.is_string()) state.errors.push_back(e.get<std::string>());
    state.tailscale = *tailscale;
    state.info.pinSet = info["pinSet"].get<bool>();
    state.info.sessions = info["sessions"].get<std::int64_t>();
    for (const auto& u : info["urls"])
        if (u.is_string()) state.info.urls.push_back(u.get<std::string>());
    if (info.contains("httpsURL") && info["httpsURL"].is_string()) state.info.httpsURL = info["httpsURL"].get<std::string>();
    return state;
}

namespace WebRemote {

WebRemoteState remoteState(WebServer& web) {
    WebRemoteState state;
    state.config = web.config();
    state.config.pin.clear();
    state.running = web.running();
    state.errors = web.errors();
    state.tailscale = web.tailscale();
    state.info.pinSet = !web.config().pin.empty();
    state.info.sessions = static_cast<std::int64_t>(web.registers().sessionCount());
    state.info.urls = web.urls();
    state.info.httpsURL = web.httpsURL();
    return state;
}

void applyRemote(WebServer& web, const WebRemoteState& state) {
    web.applyMirror(state.config, state.running, state.errors, state.tailscale, state.info);
}

void applyUploadedConfig(WebServer& web, const std::string& key) {
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return;  // deleted: the running configuration stays until it is saved again
    const auto parsed = StoredJSON::value(*stored);
    if (!parsed || !parsed->is_object())
        throw RemoteConfig::Refused("Web-App-Einstellungen nicht lesbar – unverändert");
    WebConfig uploaded = WebConfig::fromJSON(*parsed);
    // What the client wrote may hold the PIN as typed: the setting holds what runs until the PIN's
    // digest is ready, so the typed PIN never reaches the settings file.
    UserDefaults::standard().setData(key, web.config().encoded());
    if (uploaded.pin.empty()) uploaded.pin = web.config().pin;
    uploaded.enabled = true;
    uploaded.port = web.config().port;
    web.setConfig(uploaded);
}

void registerRemote() {
    auto& web = WebServer::shared();
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<WebRemoteState>>(
        mirrorName, 5.0, [&web] { return remoteState(web); },
        [&web](const WebRemoteState& state) { applyRemote(web, state); }));
    if (ClientMode::active()) return;
    RemoteConfig::appliers().emplace_back(WebServer::configKey,
                                          [&web](const std::string& key) { applyUploadedConfig(web, key); });
    auto& actions = RemoteActions::handlers();
    const auto ok = [](const RemoteActions::Answer& answer) { answer(std::string(R"({"ok":true})"), nullptr); };
    actions["web.logoutAll"] = [&web, ok](const std::string&, RemoteActions::Answer answer) {
        web.endAllSessions();
        ok(answer);
    };
    actions["web.pin.clear"] = [&web, ok](const std::string&, RemoteActions::Answer answer) {
        WebConfig cleared = web.config();
        cleared.pin.clear();
        web.setConfig(cleared);
        ok(answer);
    };
    actions["web.tailscale.refresh"] = [&web, ok](const std::string&, RemoteActions::Answer answer) {
        web.refreshTailscale();
        ok(answer);
    };
    actions["tailscale.serve"] = [&web, ok](const std::string& bytes, RemoteActions::Answer answer) {
        const auto payload = nlohmann::json::parse(bytes, nullptr, false);
        if (!payload.is_object() || !payload.contains("on") || !payload["on"].is_boolean())
            return answer(std::nullopt, std::make_exception_ptr(RemoteDecodingError(
                                            "Die Aktion „tailscale.serve“ braucht {\"on\": true/false}.")));
        web.runTailscaleServe(payload["on"].get<bool>(), [answer, ok] { ok(answer); });
    };
}

}  // namespace WebRemote
}  // namespace qv
