// The route table of RemoteServer with the answers that are not about pairing, tokens' trust or
// the clock: hello, state frames, settings writes, actions, and the token list and removal.
#include "Quorvantis/remote/RemoteServer.h"

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <variant>

#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteServerInput.h"
#include "Quorvantis/remote/RemoteServerState.h"
#include "Quorvantis/base/MainQueueCall.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/TrustText.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

TrustServices*& attachedTrust() {
    static TrustServices* trust = nullptr;
    return trust;
}

RemoteServer::NoticeClientSeen& noticeClientSeen() {
    static RemoteServer::NoticeClientSeen seen;
    return seen;
}

std::string routesHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "Rechner";
    return name;
}

std::string joinedSortedNames(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (const auto& name : sorted) out += (out.empty() ? "" : ",") + name;
    return out;
}

std::string remoteBodyText(const std::vector<std::uint8_t>& body) { return std::string(body.begin(), body.end()); }

HTTPResponse remoteTokenList(const std::string& callerKey) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [key, info] : RemoteServer::tokens())
        list.push_back({{"id", key.substr(0, 12)},
                        {"name", info.name},
                        {"created", info.created + kReferenceDateUnixSeconds},
                        {"seen", info.seen + kReferenceDateUnixSeconds},
                        {"this", key == callerKey}});
    return HTTPResponse::json({{"tokens", list}});
}

// A paired client removes its own token; only the administrator removes other clients' tokens.
HTTPResponse remoteTokenRemoval(const std::string& prefix, const std::string& callerKey) {
    auto table = RemoteServer::tokens();
    int removed = 0;
    if (prefix.size() > 7) {
        const auto caller = table.find(callerKey);
        const bool administrator = caller != table.end() && RemoteServer::isAdministrator(caller->second);
        const bool touchesOthers = std::any_of(table.begin(), table.end(), [&](const auto& entry) {
            return entry.first != callerKey && entry.first.starts_with(prefix);
        });
        if (touchesOthers && !administrator)
            return HTTPResponse::error(403, "Nur den eigenen Zugang entfernen – andere Clients entfernt der Server");
        removed = static_cast<int>(std::erase_if(table, [&](const auto& entry) { return entry.first.starts_with(prefix); }));
    }
    RemoteServer::save(table);
    return HTTPResponse::json({{"removed", removed}});
}

struct RemoteActionCall {
    std::string name;
};

using RemoteRouteOutcome = std::variant<HTTPResponse, RemoteActionCall>;

RemoteRouteOutcome remoteRouteOnMainQueue(const HTTPRequest& request, const std::vector<std::string>& parts) {
    if (parts.size() < 3) return HTTPResponse::error(404, "unbekannt");
    const std::string& resource = parts[2];
    const std::string& method = request.method;
    if (resource == "time") return RemoteServer::timeRoute(request);
    if (method == "GET" && resource == "identity") return RemoteServer::identity(request);
    if (method == "POST" && resource == "pair") return RemoteServer::pair(request);
    const auto callerKey = RemoteServer::authorize(request);
    if (!callerKey) return HTTPResponse::error(401, RemoteServer::notPaired);
    if (method != "GET")
        if (const auto reason = RemoteServer::writeDenial(request)) return RemoteServer::denied(*reason);
    if (method == "GET" && resource == "hello") return HTTPResponse::json(RemoteServer::hello());
    if (method == "GET" && resource == "state") return RemoteServer::state(request);
    if (method == "PUT" && resource == "config" && parts.size() >= 4)
        return RemoteServer::putConfig(RemoteServerInput::configKey(parts), request.body);
    if (method == "POST" && resource == "action" && parts.size() == 4) return RemoteActionCall{parts[3]};
    if (method == "GET" && resource == "tokens") return remoteTokenList(*callerKey);
    if (method == "DELETE" && resource == "tokens" && parts.size() == 4) return remoteTokenRemoval(parts[3], *callerKey);
    return HTTPResponse::error(404, "unbekannt");
}

HTTPResponse remoteActionAnswer(const std::string& name, std::optional<std::string> bytes, std::exception_ptr error) {
    if (!error) {
        HTTPResponse response = HTTPResponse::json(nlohmann::json::object());
        const std::string body = bytes && !bytes->empty() ? *bytes : std::string(R"({"ok":true})");
        response.body.assign(body.begin(), body.end());
        return response;
    }
    const auto refusal = RemoteActions::refusal(name, error);
    return HTTPResponse::error(refusal.status, refusal.reason);
}

// Runs the handler on the main queue and waits, bounded, for its answer (it may come later).
HTTPResponse runRemoteAction(const std::string& name, const HTTPRequest& request) {
    auto promise = std::make_shared<std::promise<HTTPResponse>>();
    auto future = promise->get_future();
    auto answered = std::make_shared<bool>(false);
    const std::string payload = remoteBodyText(request.body);
    const auto started = onMainQueue([&] {
        RemoteActions::handle(name, payload, [promise, answered, name](std::optional<std::string> bytes, std::exception_ptr error) {
            if (*answered) return;  // a handler answers once; a second answer is ignored
            *answered = true;
            promise->set_value(remoteActionAnswer(name, std::move(bytes), error));
        });
        return true;
    });
    if (!started) return HTTPResponse::error(503, "nicht bereit");
    // On the main queue itself nothing else can run meanwhile: only an answer given at once counts.
    const auto limit = mainQueue().isCurrent() ? std::chrono::seconds(0) : std::chrono::seconds(RemoteServer::actionWaitSeconds);
    if (future.wait_for(limit) != std::future_status::ready)
        return HTTPResponse::error(500, "Aktion „" + name + "“ hat nicht rechtzeitig geantwortet");
    return future.get();
}

}  // namespace

TrustServices* RemoteServerState::trust() { return attachedTrust(); }

void RemoteServer::attach(TrustServices* trust) { attachedTrust() = trust; }

void RemoteServer::setNoticeClientSeen(NoticeClientSeen handler) { noticeClientSeen() = std::move(handler); }

HTTPResponse RemoteServer::route(const HTTPRequest& request, const std::vector<std::string>& parts) {
    auto outcome = onMainQueue([&] { return remoteRouteOnMainQueue(request, parts); });
    if (!outcome) return HTTPResponse::error(503, "nicht bereit");
    if (auto* response = std::get_if<HTTPResponse>(&*outcome)) return std::move(*response);
    return runRemoteAction(std::get<RemoteActionCall>(*outcome).name, request);
}

nlohmann::json RemoteServer::hello() {
    std::vector<std::string> mirrors, actions;
    for (const auto& [name, mirror] : RemoteRegistry::mirrors()) mirrors.push_back(name);
    for (const auto& [name, handler] : RemoteActions::handlers()) actions.push_back(name);
    return {{"name", routesHostName()},
            {"version", "dev"},
            {"build", "0"},
            {"platform", "Linux"},
            {"mirrors", joinedSortedNames(mirrors)},
            {"actions", joinedSortedNames(actions)},
            {"reads", "dmx"}};
}

HTTPResponse RemoteServer::state(const HTTPRequest& request) {
    const auto notices = request.headers.find("x-quorvantis-notices");
    if (notices != request.headers.end() && notices->second == "1")
        if (const auto& seen = noticeClientSeen()) seen(callerAddress(request), clock().now());
    const auto query = request.query.find("parts");
    const auto& mirrors = RemoteRegistry::mirrors();
    std::vector<RemoteFrames::Part> frame;
    for (auto& item : RemoteServerInput::stateItems(query == request.query.end() ? std::string{} : query->second)) {
        const auto mirror = mirrors.find(item.name);
        if (mirror == mirrors.end() || !mirror->second) continue;
        std::string payload;
        try {
            payload = mirror->second->remoteSnapshot();
        } catch (...) {
            continue;  // a failed snapshot leaves the part out
        }
        // Over the exact bytes that go on the wire, so the client's hash names what it received.
        const std::string partHash = sha256HexOf(textBytes(payload)).substr(0, 16);
        if (!item.held.empty() && item.held == partHash) frame.push_back({std::move(item.name), partHash, std::nullopt});
        else frame.push_back({std::move(item.name), partHash, std::move(payload)});
    }
    const std::string bytes = RemoteFrames::encode(frame);
    HTTPResponse response;
    response.headers = {{"Content-Type", "application/octet-stream"}, {"Cache-Control", "no-store"}};
    response.body.assign(bytes.begin(), bytes.end());
    return response;
}

HTTPResponse RemoteServer::putConfig(const std::string& key, const std::vector<std::uint8_t>& body) {
    if (!RemoteConfig::writable(key))
        return HTTPResponse::error(403, "Einstellung „" + key + "“ ist vom Client aus nicht änderbar");
    std::optional<nlohmann::json> document;
    try {
        document = RemoteServerInput::settingsBody(remoteBodyText(body));
    } catch (const PropertyListJSON::Refused& refused) {
        return HTTPResponse::error(400, refused.what());
    }
    if (!document || !document->is_object()) return HTTPResponse::error(400, "Property List erwartet");
    // Only an explicit null deletes: a body that merely lacks the value must not wipe the setting.
    const auto value = document->find("value");
    if (value == document->end()) return HTTPResponse::error(400, "Wert für „" + key + "“ fehlt");
    auto& defaults = UserDefaults::standard();
    const auto before = defaults.get(key);
    if (value->is_null()) {
        if (!RemoteConfig::deletable(key))
            return HTTPResponse::error(403, "Einstellung „" + key + "“ lässt sich vom Client aus nicht löschen");
        defaults.remove(key);
    } else {
        if (!PropertyListJSON::binary(*value))
            return HTTPResponse::error(400, "Wert für „" + key + "“ ist keine gültige Einstellung");
        nlohmann::json stored = *value;
        try {
            stored = RemoteConfig::prepared(key, stored);
        } catch (const RemoteConfig::Refused& refused) {
            return HTTPResponse::error(400, refused.what());
        }
        defaults.set(key, std::move(stored));
    }
    bool applied = false;
    try {
        applied = RemoteConfig::applied(key);
    } catch (const RemoteConfig::Refused& refused) {
        // The feature kept what runs: the value it could not use is not kept either, so that the
        // next start does not read what the client was told was refused.
        if (before) defaults.set(key, *before);
        else defaults.remove(key);
        defaults.flush();
        return HTTPResponse::error(400, refused.what());
    }
    defaults.flush();
    return HTTPResponse::json({{"applied", applied}});
}

}  // namespace qv
