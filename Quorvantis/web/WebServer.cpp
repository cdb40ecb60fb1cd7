#include "Quorvantis/web/WebServer.h"

#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/web/AdminRoutes.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/web/HTTPServer.h"
#include "Quorvantis/base/MainQueueCall.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebPin.h"
#include "Quorvantis/web/WebRoot.h"
#include "Quorvantis/web/WebStaticFiles.h"
#include "core/foundation/UTF8Text.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

struct WebShared {
    std::mutex lock;
    std::string publicHost;
    std::uint16_t port = WebConfig{}.boundPort();
    std::optional<std::optional<std::filesystem::path>> webRoot;  // outer: decided yet
    WebServer::APIHandler api;
};

WebShared& webShared() {
    static WebShared shared;
    return shared;
}

std::atomic<bool>& loopbackSwitch() {
    static std::atomic<bool> on{false};
    return on;
}

// The fields of the settings that the listener's workers read, copied whenever the settings change.
void publishForWorkers(const WebConfig& config) {
    std::lock_guard guard(webShared().lock);
    webShared().publicHost = config.publicHost();
    webShared().port = config.boundPort();
}

void dropErrorsStartingWith(std::vector<std::string>& errors, std::initializer_list<const char*> prefixes) {
    std::erase_if(errors, [&prefixes](const std::string& text) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&text](const char* p) { return text.rfind(p, 0) == 0; });
    });
}

std::string trimmedServeOutput(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

WebServer& WebServer::shared() {
    static WebServer* instance = [] {
        auto* made = new WebServer();  // lives for the process: the listener's workers may still call in
        made->load();
        return made;
    }();
    return *instance;
}

WebServer::WebServer() : tailscaleCandidates_(TailscaleInfo::candidatePaths()) {}

WebServer::~WebServer() = default;

std::string WebServer::publicHost() {
    std::lock_guard guard(webShared().lock);
    return webShared().publicHost;
}

std::uint16_t WebServer::configuredPort() {
    std::lock_guard guard(webShared().lock);
    return webShared().port;
}

bool WebServer::loopbackOnly() { return loopbackSwitch().load(); }

void WebServer::setLoopbackOnly(bool on) { loopbackSwitch().store(on); }

std::optional<std::filesystem::path> WebServer::webRoot() {
    auto& shared = webShared();
    std::lock_guard guard(shared.lock);
    if (!shared.webRoot) shared.webRoot = WebRoot::path();
    return *shared.webRoot;
}

void WebServer::setWebRoot(std::optional<std::filesystem::path> root) {
    std::lock_guard guard(webShared().lock);
    webShared().webRoot = std::move(root);
}

void WebServer::setAPIHandler(APIHandler handler) {
    std::lock_guard guard(webShared().lock);
    webShared().api = std::move(handler);
}

void WebServer::load() {
    auto& defaults = UserDefaults::standard();
    WebConfig stored;
    if (const auto data = defaults.data(configKey)) stored = WebConfig::decoded(*data);
    config_ = stored;
    publishForWorkers(config_);
    if (const auto sessions = defaults.get(sessionsKey)) registers_.loadSessions(*sessions);
    defaults.remove(obsoleteSessionsKey);
    // A PIN as an older version stored it is hashed (off the main queue) and saved again.
    if (!config_.pin.empty() && !WebPin::isStoredForm(config_.pin) && !ClientMode::active()) setConfig(config_);
}

void WebServer::saveConfig() const {
    const auto bytes = config_.encoded();
    SettingsStore::set(nlohmann::json::binary(bytes), configKey);
}

void WebServer::setConfig(WebConfig config) {
    const std::uint64_t generation = ++configGeneration_;
    if (!ClientMode::active() && !config.pin.empty() && !WebPin::isStoredForm(config.pin)) {
        // 600,000 rounds take a noticeable moment: never on the main queue.
        const std::string typed = config.pin;
        const std::string pinBefore = config_.pin;
        runInBackground([typed] { return WebPin::storedForm(typed); },
                        [this, config, generation, pinBefore](std::optional<std::string> stored) {
                            if (!stored) return;  // no random salt: the PIN stays as it was
                            // A later assignment that left the PIN alone keeps its other fields and
                            // still gets this PIN; one that set a PIN of its own wins.
                            const bool latest = generation == configGeneration_;
                            if (!latest && config_.pin != pinBefore) return;
                            WebConfig next = latest ? config : config_;
                            next.pin = *stored;
                            const WebConfig previous = config_;
                            applyConfig(std::move(next), previous);
                        });
        return;
    }
    const WebConfig previous = config_;
    applyConfig(std::move(config), previous);
}

void WebServer::applyConfig(WebConfig config, const WebConfig& previous) {
    config_ = std::move(config);
    saveConfig();
    if (config_.pin != previous.pin && !ClientMode::active()) endAllSessions();
    publishForWorkers(config_);
    announce();
    if (config_.enabled != previous.enabled || config_.port != previous.port || config_.allowLAN != previous.allowLAN)
        restart();
}

std::optional<std::uint16_t> WebServer::boundPort() const {
    if (!server_ || server_->port() == 0) return std::nullopt;
    return server_->port();
}

void WebServer::restart() {
    if (ClientMode::active()) return;
    publishForWorkers(config_);
    if (server_) {
        server_->stop();
        server_.reset();
    }
    running_ = false;
    errors_.clear();
    if (!config_.enabled) {
        announce();
        return;
    }
    refreshTailscale();
    server_ = std::make_unique<HTTPServer>([](const HTTPRequest& request) { return WebServer::handle(request); },
                                           [](const HTTPRequest& request) { return WebServer::provesAccess(request); });
    std::optional<std::vector<std::string>> hosts = std::vector<std::string>{"127.0.0.1"};
    boundTailscaleIP_ = TailscaleInfo::currentIP();
    if (boundTailscaleIP_) hosts->push_back(*boundTailscaleIP_);
    if (config_.allowLAN) hosts.reset();
    if (loopbackOnly()) hosts = std::vector<std::string>{"127.0.0.1"};
    // The listener binds before it returns, so its failures are known here.
    std::vector<std::string> bindErrors;
    server_->start(config_.boundPort(), hosts, [&bindErrors](const std::string& text) {
        // Also in the log: a headless server has no settings page that would show it.
        std::fprintf(stderr, "%s\n", text.c_str());
        bindErrors.push_back(text);
    });
    errors_.insert(errors_.end(), bindErrors.begin(), bindErrors.end());
    // Running means at least one address is served; with every address refused the server is down.
    running_ = boundPort().has_value();
    if (!boundTailscaleIP_ && !config_.allowLAN) errors_.push_back(tailscaleWarning);
    announce();
}

void WebServer::attach() {
    if (ClientMode::active()) return;
    refreshTailscale();
    if (!config_.enabled) {
        WebConfig on = config_;
        on.enabled = true;
        setConfig(on);
    }
    if (!running_) restart();
    watch_ = RepeatingTimer(std::chrono::seconds(30), [this] { watchTick(); });
}

void WebServer::watchTick() {
    if (!config_.enabled) return;
    if (!config_.allowLAN && TailscaleInfo::currentIP() != boundTailscaleIP_) restart();
    refreshTailscale();
}

HTTPResponse WebServer::handle(const HTTPRequest& request) {
    if (!WebAccess::hostAllowed(WebAccess::hostOf(request), publicHost()))
        return HTTPResponse::error(403, "Host nicht erlaubt");
    if (request.path.rfind("/api/", 0) == 0) {
        const bool counted = onMainQueue([&request] {
                                 auto& web = shared();
                                 ++web.requestCount_;
                                 web.lastClient_ = request.remoteIP;
                                 web.announce();
                                 return true;
                             }).has_value();
        if (!counted) return HTTPResponse::error(503, "nicht bereit");
        if (auto admin = AdminRoutes::route(request)) return *admin;
        APIHandler api;
        {
            std::lock_guard guard(webShared().lock);
            api = webShared().api;
        }
        if (!api) return HTTPResponse::error(503, "nicht bereit");
        return api(request);
    }
    return WebStaticFiles::serve(webRoot(), request.path, request.target);
}

std::vector<std::string> WebServer::urls() const {
    if (ClientMode::active()) return remoteInfo_ ? remoteInfo_->urls : std::vector<std::string>{};
    const std::string port = std::to_string(config_.port);
    std::vector<std::string> list;
    if (const auto url = publicURL()) list.push_back(*url);
    if (tailscale_.serveHTTPS && tailscale_.dnsName) list.push_back("https://" + *tailscale_.dnsName);
    if (tailscale_.dnsName) list.push_back("http://" + *tailscale_.dnsName + ":" + port);
    if (tailscale_.ip) list.push_back("http://" + *tailscale_.ip + ":" + port);
    if (config_.allowLAN && lanAddresses_)
        for (const auto& address : lanAddresses_())
            // Only 100.64.0.0/10 is Tailscale's (listed above); other 100.x addresses are ordinary ones.
            if (!TailscaleInfo::tailscaleAddress({address})) list.push_back("http://" + address + ":" + port);
    list.push_back("http://localhost:" + port);
    return list;
}

std::optional<std::string> WebServer::httpsURL() const {
    if (ClientMode::active()) return remoteInfo_ ? remoteInfo_->httpsURL : std::nullopt;
    if (const auto url = publicURL(); url && url->rfind("https://", 0) == 0) return url;
    if (tailscale_.serveHTTPS && tailscale_.dnsName) return "https://" + *tailscale_.dnsName;
    return std::nullopt;
}

bool WebServer::isAuthed(const HTTPRequest& request) {
    const auto header = request.headers.find("authorization");
    // A paired client's token; refused ones are remembered per peer.
    if (header != request.headers.end() && header->second.rfind("Bearer ", 0) == 0 &&
        registers_.bearerAuthed(request, [](const HTTPRequest& r) { return RemoteServer::authorize(r).has_value(); }))
        return true;
    if (config_.pin.empty()) return false;
    const auto cookies = WebAccess::cookies(request);
    const auto it = cookies.find("qv_session");
    return it != cookies.end() && registers_.sessionValid(it->second);
}

bool WebServer::provesAccess(const HTTPRequest& request) {
    // Only what the check needs goes to the main queue (a copy: the wait there is bounded).
    HTTPRequest probe;
    probe.remoteIP = request.remoteIP;
    if (const auto header = request.headers.find("authorization");
        header != request.headers.end() && header->second.rfind("Bearer ", 0) == 0)
        probe.headers["authorization"] = header->second;
    std::optional<std::string> session;
    if (const auto cookies = WebAccess::cookies(request); cookies.contains("qv_session"))
        session = cookies.at("qv_session");
    if (probe.headers.empty() && !session) return false;
    return onMainQueue(
               [probe, session] {
                   auto& web = shared();
                   if (probe.headers.contains("authorization") && RemoteServer::authorize(probe)) return true;
                   return session && !web.config_.pin.empty() && web.registers_.sessionValid(*session);
               },
               std::chrono::seconds(10))
        .value_or(false);
}

void WebServer::saveSessions() const { UserDefaults::standard().set(sessionsKey, registers_.sessionsJSON()); }

void WebServer::endAllSessions() {
    registers_.endAllSessions();
    saveSessions();
    announce();
}

void WebServer::refreshTailscale() {
    if (ClientMode::active()) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("web.tailscale.refresh", nlohmann::json::object());
        return;
    }
    const auto port = config_.boundPort();
    runInBackground([port, candidates = tailscaleCandidates_] { return TailscaleInfo::detect(port, candidates); },
                    [this](TailscaleInfo info) {
                        tailscale_ = std::move(info);
                        WebAccess::setLocalProxyServing(tailscale_.serveHTTPS);
                        if (tailscale_.online == std::optional<bool>(true) || tailscale_.serveHTTPS)
                            dropErrorsStartingWith(errors_, {"tailscale serve", "Tailscale"});
                        announce();
                    });
}

void WebServer::runTailscaleServe(bool on, std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (ClientMode::active()) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("tailscale.serve", {{"on", on}});
        return finish();
    }
    if (!tailscale_.cliPath) return finish();
    dropErrorsStartingWith(errors_, {"HTTPS-Zertifikate", "tailscale serve", "Tailscale"});
    if (on && tailscale_.certDomains.empty() && tailscale_.online == std::optional<bool>(true)) {
        errors_.push_back(certificateHint);
        announce();
        return finish();
    }
    busy_ = true;
    announce();
    const auto port = config_.boundPort();
    const std::string tool = *tailscale_.cliPath;
    struct Outcome {
        std::string output;
        TailscaleInfo info;
    };
    runInBackground(
        [tool, port, on, candidates = tailscaleCandidates_] {
            const auto output = on ? TailscaleInfo::run(tool, {"serve", "--bg", "http://127.0.0.1:" + std::to_string(port)})
                                   : TailscaleInfo::run(tool, {"serve", "--https=443", "off"});
            return Outcome{output.value_or(""), TailscaleInfo::detect(port, candidates)};
        },
        [this, on, finish](Outcome outcome) {
            tailscale_ = std::move(outcome.info);
            WebAccess::setLocalProxyServing(tailscale_.serveHTTPS);
            busy_ = false;
            if (on && !tailscale_.serveHTTPS) errors_.push_back(serveError(outcome.output));
            announce();
            finish();
        });
}

std::string WebServer::serveError(const std::string& output, HintPlatform platform) {
    const std::string t = trimmedServeOutput(output);
    std::string l = t;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const auto has = [&l](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&l](const char* w) { return l.find(w) != std::string::npos; });
    };
    const bool server = platform == HintPlatform::server;
    if (has({"logged out", "needslogin", "not logged in"}))
        return std::string("Tailscale ist nicht angemeldet") +
               (server ? " – auf dem Server: sudo quorvantis --tailscale (oder Web-App → Netzwerk verwalten)"
                       : " – in der Tailscale-App anmelden");
    if (has({"tailscaled", "daemon", "no such file", ".sock"}))
        return std::string("Tailscale-Dienst läuft nicht") +
               (server ? " – auf dem Server: sudo systemctl start tailscaled" : " – Tailscale-App starten");
    if (has({"access denied", "permission", "operator"}))
        return std::string("tailscale serve: keine Berechtigung") +
               (server ? " – auf dem Server: sudo tailscale set --operator=quorvantis" : "");
    return "tailscale serve: " + utf8Prefix(t, 300);
}

void WebServer::applyMirror(const WebConfig& config, bool running, std::vector<std::string> errors,
                            TailscaleInfo tailscale, WebRemoteInfo info) {
    if (config != config_) setConfig(config);
    running_ = running;
    errors_ = std::move(errors);
    tailscale_ = std::move(tailscale);
    remoteInfo_ = std::move(info);
    announce();
}

}  // namespace qv
