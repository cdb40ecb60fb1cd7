#pragma once
// The one object behind the built-in web server: its settings ("web.v1"), its status for the
// settings page, the access registers, and the listener it opens for the addresses the settings
// allow. Every request passes `handle`: the Host check, then "/api/" to the JSON API on the main
// queue, everything else to the static files of the web app.
//
// The JSON API and the network monitor sit above the web server: the API layer installs its request
// handler and the source of this machine's LAN addresses, then attaches the server
// (WebAPI::attach does all three at start-up).
//
//   auto& web = WebServer::shared();
//   WebServer::setAPIHandler(WebAPI::route);
//   web.attach();                      // start-up: enabled, listening, watching Tailscale
//
// Main queue only, except `handle`, `setAPIHandler`, `publicHost`, `configuredPort`, `loopbackOnly`
// and `webRoot` (any thread).
#include "Quorvantis/web/TailscaleInfo.h"
#include "Quorvantis/web/WebAccessRegisters.h"
#include "Quorvantis/web/WebConfig.h"
#include "platform/RepeatingTimer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class HTTPServer;
struct HTTPRequest;
struct HTTPResponse;

// On a client: the server's summary of web access, as mirrored.
struct WebRemoteInfo {
    bool pinSet = false;
    std::int64_t sessions = 0;
    std::vector<std::string> urls;
    std::optional<std::string> httpsURL;
    bool operator==(const WebRemoteInfo&) const = default;
};

class WebServer {
public:
    static constexpr const char* configKey = "web.v1";
    static constexpr const char* sessionsKey = "web.sessions.v2";
    static constexpr const char* obsoleteSessionsKey = "web.sessions";
    static constexpr const char* tailscaleWarning =
        "Nur Tailscale-Zugang gewählt, Tailscale ist aber nicht verbunden – die Web-App ist nur auf diesem "
        "Rechner (localhost) erreichbar. „Im lokalen Netz erreichbar“ einschalten oder Tailscale verbinden.";
    static constexpr const char* certificateHint =
        "HTTPS-Zertifikate sind in deinem Tailnet nicht aktiviert. Im Tailscale-Admin unter DNS → „HTTPS "
        "Certificates“ auf „Enable HTTPS“ klicken, dann hier erneut einschalten.";

    static WebServer& shared();

    // Any thread. The lower-cased host of the public address ("" when none), read by the Host check.
    static std::string publicHost();
    // Any thread. The port of the settings, which texts for users name (the listener's own port is
    // `boundPort`, main queue).
    static std::uint16_t configuredPort();
    // Every restart binds 127.0.0.1 alone (the test server sets it before its port).
    static bool loopbackOnly();
    static void setLoopbackOnly(bool on);
    // The web app's folder; found once (WebRoot::path) unless set.
    static std::optional<std::filesystem::path> webRoot();
    static void setWebRoot(std::optional<std::filesystem::path> root);

    // The request entry; any thread (the listener calls it from its workers).
    static HTTPResponse handle(const HTTPRequest& request);
    // Any thread, before `handle`: whether the request carries a valid session cookie or a paired
    // client's token, so that the listener keeps a slot for it when anonymous callers fill theirs.
    // Counts no refusal (the entry does that once).
    static bool provesAccess(const HTTPRequest& request);
    // Who answers "/api/" once the Host check and the admin routes have passed; any thread calls
    // it. Until one is installed such a request is answered 503 "nicht bereit".
    using APIHandler = std::function<HTTPResponse(const HTTPRequest&)>;
    static void setAPIHandler(APIHandler handler);

    // Whose hints a Tailscale serve failure gets: the desktop's or the headless server's.
    enum class HintPlatform { desktop, server };
    static std::string serveError(const std::string& output, HintPlatform platform = HintPlatform::server);

    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    const WebConfig& config() const { return config_; }
    // Runs the change handling: a PIN as typed is turned into its stored form off the main queue
    // first (then the rest follows there), the record is saved, the sessions end when the PIN
    // changed, the public host follows, and a change of enabled, port or allowLAN restarts.
    void setConfig(WebConfig config);
    void saveConfig() const;
    std::optional<std::string> publicURL() const { return config_.normalizedPublicURL(); }

    void attach();
    void restart();
    // This machine's adapter addresses, listed as addresses of the web app when LAN access is on
    // (main queue); none without a source.
    using LANAddresses = std::function<std::vector<std::string>()>;
    void setLANAddresses(LANAddresses source) { lanAddresses_ = std::move(source); }

    bool running() const { return running_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const TailscaleInfo& tailscale() const { return tailscale_; }
    bool busy() const { return busy_; }
    std::int64_t requestCount() const { return requestCount_; }
    const std::optional<std::string>& lastClient() const { return lastClient_; }
    const std::optional<WebRemoteInfo>& remoteInfo() const { return remoteInfo_; }
    std::optional<std::uint16_t> boundPort() const;  // the listener's port while running

    std::vector<std::string> urls() const;
    std::optional<std::string> httpsURL() const;

    // Access (main queue).
    WebAccessRegisters& registers() { return registers_; }
    bool isAuthed(const HTTPRequest& request);
    void saveSessions() const;
    void endAllSessions();

    // Tailscale: a detection in the background; switching its HTTPS proxy on or off.
    void refreshTailscale();
    void runTailscaleServe(bool on, std::function<void()> done = {});
    // Tests: where the tool is looked for.
    void setTailscaleCandidates(std::vector<std::string> paths) { tailscaleCandidates_ = std::move(paths); }

    // Client mode: the mirrored state replaces the local fields.
    void applyMirror(const WebConfig& config, bool running, std::vector<std::string> errors, TailscaleInfo tailscale,
                     WebRemoteInfo info);

    // One change signal for every published field; observers re-read.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    WebServer();
    void load();
    void applyConfig(WebConfig config, const WebConfig& previous);
    void watchTick();
    void announce() const {
        if (changed_) changed_();
    }

    WebConfig config_;
    bool running_ = false;
    std::vector<std::string> errors_;
    TailscaleInfo tailscale_;
    std::int64_t requestCount_ = 0;
    std::optional<std::string> lastClient_;
    bool busy_ = false;
    std::optional<WebRemoteInfo> remoteInfo_;
    LANAddresses lanAddresses_;
    std::unique_ptr<HTTPServer> server_;
    std::optional<std::string> boundTailscaleIP_;
    RepeatingTimer watch_;
    WebAccessRegisters registers_;
    std::vector<std::string> tailscaleCandidates_;
    std::uint64_t configGeneration_ = 0;  // a newer assignment wins over a PIN still being hashed
    std::function<void()> changed_;

    friend class WebServerTestAccess;
};

}  // namespace qv
