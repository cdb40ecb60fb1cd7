// The web server object in this process: the change handling of its settings (PIN at rest, which
// changes restart the listener), the request entry, and the mirror and applier for client mode.
// The listener binds the loopback address only, on a port the system picks.
#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebPin.h"
#include "Quorvantis/web/WebRemote.h"
#include "Quorvantis/web/WebServer.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "platform/Base64.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/TakenLoopbackPort.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

class WebServerHere : public ::testing::Test {
protected:
    void SetUp() override {
        WebServer::setLoopbackOnly(true);
        WebServer::setWebRoot(std::nullopt);
        WebServer::setAPIHandler(WebAPI::route);  // as the start-up installs it
        web.setTailscaleCandidates({});
        WebConfig start;
        start.enabled = true;
        start.port = 0;
        web.setConfig(start);
        ASSERT_TRUE(web.running());
    }
    void TearDown() override {
        WebConfig off;
        off.port = 0;
        web.setConfig(off);
        loop.drain();
    }
    // Sets a PIN as typed and waits until its stored form arrived.
    void setPin(const std::string& pin) {
        WebConfig c = web.config();
        c.pin = pin;
        web.setConfig(c);
        ASSERT_TRUE(loop.runUntil([this] { return WebPin::isStoredForm(web.config().pin); }, 30s));
    }
    static HTTPRequest loginRequest(const std::string& pin) {
        HTTPRequest login;
        login.method = "POST";
        login.path = login.target = "/api/login";
        login.remoteIP = "127.0.0.9";
        login.headers["content-type"] = "application/json";
        const std::string body = nlohmann::json{{"pin", pin}}.dump();
        login.body.assign(body.begin(), body.end());
        return login;
    }
    // The entry as the listener calls it: on a worker, with the main queue running here.
    HTTPResponse handled(const HTTPRequest& request) {
        std::promise<HTTPResponse> promise;
        auto answer = promise.get_future();
        std::thread worker([this, &request, &promise] {
            promise.set_value(WebServer::handle(request));
            loop.post([] {});  // wakes the loop to see the answer
        });
        loop.runUntil([&answer] { return answer.wait_for(0s) == std::future_status::ready; }, 30s);
        worker.join();
        return answer.get();
    }

    // Kept for the process: background work of the server (Tailscale, PIN hashing) may still hand
    // its result to the queue after a test ended.
    static RunLoopMainQueue& processLoop() {
        static auto* kept = new RunLoopMainQueue;
        return *kept;
    }
    RunLoopMainQueue& loop = processLoop();
    ScopedMainQueue useLoop{loop};
    WebServer& web = WebServer::shared();
};

TEST_F(WebServerHere, APinAsTypedIsHashedOffTheMainQueueStoredAndEndsEverySession) {
    const auto attempt = web.registers().beginLogin("10.0.0.5");
    ASSERT_TRUE(web.registers().finishLogin(*attempt, true));
    WebConfig c = web.config();
    c.pin = "4711";
    web.setConfig(c);
    EXPECT_NE(web.config().pin, "4711");  // not even for a moment in plain
    ASSERT_TRUE(loop.runUntil([this] { return !web.config().pin.empty(); }, 30s));
    EXPECT_TRUE(WebPin::matches("4711", web.config().pin));
    EXPECT_EQ(web.registers().sessionCount(), 0u);
    const auto stored = UserDefaults::standard().data(WebServer::configKey);
    ASSERT_TRUE(stored);
    // The PIN's digits may turn up by chance inside the random salt or the hash, but never as a value.
    const std::string text(stored->begin(), stored->end());
    EXPECT_EQ(text.find("\"4711\""), std::string::npos);
    EXPECT_TRUE(WebPin::isStoredForm(WebConfig::decoded(*stored).pin));
    EXPECT_EQ(WebConfig::decoded(*stored), web.config());
}

TEST_F(WebServerHere, AChangeWhileThePinIsHashedKeepsBoth) {
    WebConfig withPin = web.config();
    withPin.pin = "8642";
    web.setConfig(withPin);
    WebConfig other = web.config();  // as the settings page would: the PIN not yet stored
    other.pushSubject = "mailto:technik@example.org";
    web.setConfig(other);
    ASSERT_TRUE(loop.runUntil([this] { return WebPin::isStoredForm(web.config().pin); }, 30s));
    EXPECT_TRUE(WebPin::matches("8642", web.config().pin));
    EXPECT_EQ(web.config().pushSubject, "mailto:technik@example.org");
}

TEST_F(WebServerHere, OnlyEnabledPortAndLANAccessRestartTheListener) {
    const auto port = web.boundPort();
    ASSERT_TRUE(port);
    WebConfig c = web.config();
    c.publicURL = " https://Show.Example.org/ ";
    c.control = WebConfig::Control::view;
    c.viewRequiresLogin = true;
    web.setConfig(c);
    EXPECT_EQ(web.boundPort(), port);  // a restart would have picked a new port
    EXPECT_EQ(WebServer::publicHost(), "show.example.org");
    EXPECT_EQ(web.publicURL(), "https://Show.Example.org");

    c.allowLAN = false;
    web.setConfig(c);
    EXPECT_TRUE(web.running());
    EXPECT_NE(web.boundPort(), port);
    if (!TailscaleInfo::currentIP())
        EXPECT_EQ(web.errors(), std::vector<std::string>{WebServer::tailscaleWarning});

    c.enabled = false;
    web.setConfig(c);
    EXPECT_FALSE(web.running());
    EXPECT_EQ(web.boundPort(), std::nullopt);
}

TEST_F(WebServerHere, AttachingSwitchesTheServerOnAndStoresThat) {
    WebConfig off = web.config();
    off.enabled = false;
    web.setConfig(off);
    ASSERT_FALSE(web.running());
    WebAPI::attach(web, nullptr, nullptr);
    EXPECT_TRUE(web.running());
    EXPECT_TRUE(web.boundPort());
    const auto stored = UserDefaults::standard().data(WebServer::configKey);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(WebConfig::decoded(*stored).enabled);
    EXPECT_EQ(web.urls().back(), "http://localhost:0");
}

TEST_F(WebServerHere, EntryRefusesForeignHostsBeforeAnyFileAndCountsApiRequests) {
    HTTPRequest request;
    request.method = "GET";
    request.path = request.target = "/";
    request.remoteIP = "127.0.0.1";
    request.headers["host"] = "evil.example:8470";
    EXPECT_EQ(handled(request).status, 403);
    request.headers["host"] = "localhost:8470";
    EXPECT_EQ(handled(request).status, 503);  // no web folder here

    const auto before = web.requestCount();
    request.path = request.target = "/api/gibtsnicht";
    request.remoteIP = "127.0.0.2";
    const auto answer = handled(request);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(web.requestCount(), before + 1);
    EXPECT_EQ(web.lastClient(), "127.0.0.2");
}

TEST_F(WebServerHere, LoginSetsTheCookieAndLogoutEndsTheSessionOnTheServer) {
    setPin("2468");
    HTTPRequest login = loginRequest("2468");
    login.headers["x-forwarded-proto"] = "https";
    const auto answer = handled(login);
    ASSERT_EQ(answer.status, 200);
    const std::string cookie = answer.headers.at("Set-Cookie");
    ASSERT_EQ(cookie.rfind("qv_session=", 0), 0u);
    EXPECT_EQ(cookie.substr(11 + 64), "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict; Secure");

    HTTPRequest withCookie;
    withCookie.headers["cookie"] = cookie.substr(0, 11 + 64);
    EXPECT_TRUE(web.isAuthed(withCookie));
    withCookie.method = "POST";
    withCookie.path = withCookie.target = "/api/logout";
    withCookie.headers["content-type"] = "application/json";  // every POST of the API must be JSON
    EXPECT_EQ(handled(withCookie).headers.at("Set-Cookie"), "qv_session=; Path=/; Max-Age=0");
    EXPECT_FALSE(web.isAuthed(withCookie));
}

TEST_F(WebServerHere, OnlyAValidSessionOrAPairedTokenProvesAccess) {
    setPin("2468");
    HTTPRequest login = loginRequest("2468");
    const auto answer = handled(login);
    ASSERT_EQ(answer.status, 200);
    const std::string session = answer.headers.at("Set-Cookie").substr(0, 11 + 64);
    const std::string token(64, 'a');
    RemoteServer::save({{RemoteServer::hash(token), {"Pult", 10, 20, std::nullopt}}});

    struct Case {
        const char* name;
        std::map<std::string, std::string> headers;
        bool proven;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"a valid session", {{"cookie", session}}, true},
        {"a valid session among other cookies", {{"cookie", "theme=dunkel; " + session}}, true},
        {"an unknown session", {{"cookie", "qv_session=" + std::string(64, '0')}}, false},
        {"a paired token", {{"authorization", "Bearer " + token}}, true},
        {"an unknown token", {{"authorization", "Bearer " + std::string(64, 'b')}}, false},
        {"a token that is no bearer", {{"authorization", "Basic " + token}}, false},
        {"a signature without a token", {{"x-qv-sig", "abc"}, {"x-qv-time", "1"}}, false},
    };
    for (const auto& c : cases) {
        HTTPRequest request;
        request.method = "GET";
        request.path = request.target = "/api/info";
        request.remoteIP = "127.0.0.8";
        request.headers = c.headers;
        EXPECT_EQ(WebServer::provesAccess(request), c.proven) << c.name;
    }
    // Refused tokens are not counted against the caller here: its valid token still proves it.
    HTTPRequest paired;
    paired.remoteIP = "127.0.0.8";
    paired.headers["authorization"] = "Bearer " + token;
    EXPECT_TRUE(web.isAuthed(paired));
    RemoteServer::save({});
}

TEST_F(WebServerHere, APortThatIsTakenIsListedInTheInfoAnswer) {
    qvtest::TakenLoopbackPort holder;
    const int port = holder.port();
    ASSERT_NE(port, 0);

    WebConfig c = web.config();
    c.port = port;
    web.setConfig(c);
    const std::string expected = "127.0.0.1:" + std::to_string(port) + " – Port bereits belegt";
    const auto listed = [&] {
        const auto& errors = web.errors();
        return std::find(errors.begin(), errors.end(), expected) != errors.end();
    };
    // The one address was refused: nothing listens, so the server does not run, and the reason is
    // known as soon as the restart returns.
    EXPECT_TRUE(listed());
    EXPECT_FALSE(web.running());
    EXPECT_EQ(web.boundPort(), std::nullopt);

    HTTPRequest request;
    request.method = "GET";
    request.path = request.target = "/api/info";
    request.remoteIP = "127.0.0.1";
    request.headers["host"] = "localhost";
    const auto answer = handled(request);
    holder.release();
    ASSERT_EQ(answer.status, 200);
    const auto info = nlohmann::json::parse(answer.body);
    ASSERT_TRUE(info.contains("errors")) << info;
    const auto errors = info["errors"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end()) << info;

    c.port = 0;  // a free port: running again, the old reason gone
    web.setConfig(c);
    EXPECT_TRUE(web.running());
    EXPECT_TRUE(web.boundPort());
    EXPECT_FALSE(listed());
}

TEST_F(WebServerHere, MirrorNeverCarriesThePin) {
    setPin("1357");
    const auto state = WebRemote::remoteState(web);
    EXPECT_TRUE(state.info.pinSet);
    EXPECT_EQ(state.config.pin, "");
    const auto json = state.toJSON();
    EXPECT_EQ(json.dump().find("pbkdf2"), std::string::npos);
    const auto back = WebRemoteState::fromJSON(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->config, state.config);
    EXPECT_EQ(back->info, state.info);
    EXPECT_EQ(back->info.urls.back(), "http://localhost:0");
    auto missing = json;
    missing.erase("devices");
    EXPECT_EQ(WebRemoteState::fromJSON(missing), std::nullopt);
}

TEST_F(WebServerHere, AnUploadKeepsEnabledPortAndAnUnchangedPin) {
    setPin("1357");
    const std::string storedPin = web.config().pin;
    const auto attempt = web.registers().beginLogin("10.0.0.5");
    ASSERT_TRUE(web.registers().finishLogin(*attempt, true));

    WebConfig uploaded;
    uploaded.enabled = false;
    uploaded.port = 1234;
    uploaded.control = WebConfig::Control::full;
    UserDefaults::standard().setData(WebServer::configKey, uploaded.encoded());
    WebRemote::applyUploadedConfig(web, WebServer::configKey);
    EXPECT_TRUE(web.config().enabled);
    EXPECT_EQ(web.config().port, 0);
    EXPECT_EQ(web.config().control, WebConfig::Control::full);
    EXPECT_EQ(web.config().pin, storedPin);
    EXPECT_EQ(web.registers().sessionCount(), 1u);

    uploaded.pin = "9999";  // a new PIN from the client ends the sessions
    UserDefaults::standard().setData(WebServer::configKey, uploaded.encoded());
    WebRemote::applyUploadedConfig(web, WebServer::configKey);
    ASSERT_TRUE(loop.runUntil([this, &storedPin] { return web.config().pin != storedPin; }, 30s));
    EXPECT_TRUE(WebPin::matches("9999", web.config().pin));
    EXPECT_EQ(web.registers().sessionCount(), 0u);
}

// A client's write holds the configuration as data or as {"$data": base64} (until the next start);
// both set the PIN, the typed PIN never stays in the setting, and an unreadable value is refused.
TEST_F(WebServerHere, AnUploadIsTakenInBothDataFormsAndAnUnreadableOneIsRefused) {
    struct Form {
        const char* name;
        std::function<nlohmann::json(const std::vector<std::uint8_t>&)> wrap;
    };
    const std::vector<Form> forms{
        {"data", [](const std::vector<std::uint8_t>& bytes) { return nlohmann::json::binary(bytes); }},
        {"$data", [](const std::vector<std::uint8_t>& bytes) {
             return nlohmann::json{{"$data", base64Encode(std::string(bytes.begin(), bytes.end()))}};
         }},
    };
    auto& defaults = UserDefaults::standard();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        WebConfig uploaded;
        uploaded.control = WebConfig::Control::full;
        uploaded.pin = std::string("24") + (form.name[0] == '$' ? "68" : "13");
        defaults.set(WebServer::configKey, form.wrap(uploaded.encoded()));
        WebRemote::applyUploadedConfig(web, WebServer::configKey);
        const auto held = defaults.data(WebServer::configKey);
        ASSERT_TRUE(held) << "the setting holds data again at once";
        EXPECT_FALSE(WebConfig::decoded(*held).pin == uploaded.pin) << "not even for a moment in plain";
        ASSERT_TRUE(loop.runUntil([&] { return WebPin::matches(uploaded.pin, web.config().pin); }, 30s));
        EXPECT_EQ(web.config().control, WebConfig::Control::full);
        const auto stored = defaults.data(WebServer::configKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(WebPin::matches(uploaded.pin, WebConfig::decoded(*stored).pin));

        const std::string pinBefore = web.config().pin;
        const std::string text = "kein JSON";
        defaults.set(WebServer::configKey, form.wrap(std::vector<std::uint8_t>(text.begin(), text.end())));
        try {
            WebRemote::applyUploadedConfig(web, WebServer::configKey);
            ADD_FAILURE() << "an unreadable upload counted as applied";
        } catch (const RemoteConfig::Refused& refused) {
            EXPECT_EQ(std::string(refused.what()), "Web-App-Einstellungen nicht lesbar – unverändert");
        }
        EXPECT_EQ(web.config().pin, pinBefore);
    }
}

}  // namespace
}  // namespace qv
