// The web API of the real program ("--test-server"), seen from outside over its socket: the status
// of every kind of route for an anonymous browser, a browser logged in with the PIN and a request
// carrying a client signature; the view lock; and the members of the live answers with the demo
// meter connected.
#include "../web/TestServerProgram.h"

#include "Quorvantis/meters/Device.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

struct RouteCase {
    std::string method, target;
    int anonymous, loggedIn;
    std::string body;  // the anonymous answer's body; "" to skip the comparison
};

std::string webAPIRequest(const RouteCase& c, const std::string& extraHeaders) {
    const std::string body = c.method == "GET" ? "" : "{}";
    return c.method + " " + c.target + " HTTP/1.1\r\nHost: localhost\r\n" +
           (c.method == "GET" ? "" : "Content-Type: application/json\r\n") + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Waits for the program to have hashed and stored a PIN given as typed.
bool pinHashed(const TestServerProgram& server) {
    return waitFor(
        [&server] {
            const auto settings = server.settings();
            if (!settings || !settings->contains("web.v1")) return false;
            const auto bytes = qv::base64Decode((*settings)["web.v1"]["$data"].get<std::string>());
            return bytes && std::string(bytes->begin(), bytes->end()).find("pbkdf2-sha256$") != std::string::npos;
        },
        30s);
}

std::string sessionCookie(const TestServerProgram& server, const std::string& pin) {
    const auto login = server.post("/api/login", nlohmann::json{{"pin", pin}}.dump());
    if (login.status != 200) ADD_FAILURE() << login.status << " " << login.body;
    std::smatch cookie;
    const std::string header = login.header("set-cookie");
    if (!std::regex_search(header, cookie, std::regex("qv_session=([0-9a-f]{64})"))) return {};
    return "Cookie: qv_session=" + cookie[1].str() + "\r\n";
}

TEST(WebAPIProgram, RouteStatusesForAnonymousLoggedInAndSignedCallers) {
    TestServerProgram server(TestServerProgram::webSettings({{"pin", "2468"}, {"enabled", true}}));
    ASSERT_TRUE(server.started()) << server.output();
    ASSERT_TRUE(pinHashed(server));
    const std::string cookie = sessionCookie(server, "2468");
    ASSERT_FALSE(cookie.empty());

    constexpr const char* readOnly =
        R"j({"error":"Nur ansehen – schalten und einstellen geht in der Quorvantis-App (gekoppelt) oder am Server"})j";
    const RouteCase cases[] = {
        {"GET", "/api/", 404, 404, R"j({"error":"unbekannt"})j"},
        {"GET", "/api//info", 200, 200, ""},
        {"GET", "/api/overview", 200, 200, ""},
        {"GET", "/api/power", 200, 200, ""},
        {"GET", "/api/network", 200, 200, ""},
        {"GET", "/api/events", 200, 200, ""},
        {"GET", "/api/nodes", 200, 200, R"j({"nodes":[]})j"},
        {"GET", "/api/patch?q=x", 200, 200, R"j({"fixtures":[],"total":0,"rdmScan":null})j"},
        {"GET", "/api/tovrelindax", 200, 200, R"j({"racks":[]})j"},
        {"GET", "/api/tovrelindax/00:11:22:33:44:55", 404, 404, R"j({"error":"Verteiler nicht gefunden"})j"},
        {"GET", "/api/hostnet", 200, 200, R"j({"available":false})j"},
        {"GET", "/api/device", 404, 404, R"j({"error":"unbekannt"})j"},
        {"GET", "/api/device/0000", 404, 404, R"j({"error":"Gerät nicht gefunden"})j"},
        {"GET", "/api/fixture/0000", 404, 404, R"j({"error":"Lampe nicht gefunden"})j"},
        // The test server is a headless server: the admin portal owns "/api/admin/" and knows no "konto".
        {"GET", "/api/admin/konto", 404, 404, R"j({"error":"unbekannt"})j"},
        {"GET", "/api/mastats", 401, 200,
         R"j({"error":"Bedienerdaten nur nach Anmeldung (PIN) – oder in den Einstellungen freigeben","operators":"login","pinSet":true})j"},
        {"GET", "/api/verlauf", 401, 404, R"j({"error":"Verlauf nur nach Anmeldung (PIN)"})j"},
        {"GET", "/api/einsaetze", 401, 200, R"j({"error":"CSV-Export nur nach Anmeldung (PIN)"})j"},
        {"GET", "/api/archiv", 401, 200, R"j({"error":"nur nach Anmeldung (PIN)"})j"},
        {"GET", "/api/snmpraw/abc?start=1", 403, 403, readOnly},
        {"GET", "/api/snmpraw/abc", 404, 404, R"j({"error":"Gerät unbekannt"})j"},
        {"GET", "/api/dmx?u=sACN:1", 200, 200, ""},
        {"GET", "/api/dmx?u=Art-Net:", 400, 400, R"j({"error":"Universum fehlt"})j"},
        {"GET", "/api/dmx?u=Art-Net:99999999999999999999", 400, 400, R"j({"error":"Universum fehlt"})j"},
        {"GET", "/api/dmx?u=Art-Net:-1", 400, 400, R"j({"error":"Universum fehlt"})j"},
        {"GET", "/api/gibtsnicht", 404, 404, R"j({"error":"unbekannt"})j"},
        {"POST", "/api/show", 403, 403, readOnly},
        {"POST", "/api/rdm/scan", 403, 403, readOnly},
        {"POST", "/api/dmx/stop", 403, 403, readOnly},
        {"POST", "/api/sim", 403, 403, readOnly},
        {"POST", "/api/problem/ack", 403, 200, readOnly},
        {"POST", "/api/push/status", 200, 200, R"j({"known":false,"count":0,"webPushOn":true})j"},
        {"POST", "/api/push/subscribe", 401, 400, R"j({"error":"Anmeldung nötig"})j"},
        {"POST", "/api/push/test", 401, 400, R"j({"error":"Anmeldung nötig"})j"},
        {"POST", "/api/push/gibtsnicht", 404, 404, R"j({"error":"unbekannt"})j"},
        {"PUT", "/api/v2/state", 401, 401, R"j({"error":"Nicht gekoppelt – auf dem Server: sudo quorvantis --pair"})j"},
        {"PUT", "/api/info", 404, 404, R"j({"error":"unbekannt"})j"},
    };
    for (const auto& c : cases) {
        const auto anonymous = server.ask(webAPIRequest(c, ""));
        EXPECT_EQ(anonymous.status, c.anonymous) << c.method << " " << c.target << " " << anonymous.body;
        if (!c.body.empty()) EXPECT_EQ(anonymous.body, c.body) << c.method << " " << c.target;
        if (anonymous.status == 200) EXPECT_EQ(anonymous.header("content-type"), "application/json; charset=utf-8");
        const auto loggedIn = server.ask(webAPIRequest(c, cookie));
        EXPECT_EQ(loggedIn.status, c.loggedIn) << c.method << " " << c.target << " " << loggedIn.body;
        // No client is paired with this server: a signed request is refused on every route that
        // the path gates let through, before it could read or switch anything.
        const auto signedCall = server.ask(webAPIRequest(c, "X-QV-Sig: abc\r\nX-QV-Time: 1\r\nX-QV-Nonce: 00\r\n"));
        if (c.target.rfind("/api/v2/", 0) == 0) {
            EXPECT_EQ(signedCall.status, 401) << c.target << " (the client/server routes ask for the token first)";
        } else if (c.target.rfind("/api/admin/", 0) == 0 || c.target == "/api/") {
            EXPECT_EQ(signedCall.status, 404) << c.target;
        } else {
            EXPECT_EQ(signedCall.status, 403) << c.method << " " << c.target;
            const auto refusal = nlohmann::json::parse(signedCall.body, nullptr, false);
            EXPECT_EQ(refusal.value("reason", ""), "pairing") << signedCall.body;
        }
    }

    // Plain text where JSON is expected: refused before the resource is looked at.
    const auto plain = server.ask(
        "POST /api/problem/ack HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(plain.status, 400);
    EXPECT_EQ(plain.body, R"j({"error":"JSON erwartet"})j");
}

// The open problem of a meter that does not answer, from the overview as the given caller sees it.
nlohmann::json meterProblem(const TestServerProgram& server, const std::string& id, const std::string& cookie = {}) {
    const auto answer = server.ask("GET /api/overview HTTP/1.1\r\nHost: localhost\r\n" + cookie + "\r\n");
    const auto overview = nlohmann::json::parse(answer.body, nullptr, false);
    if (overview.is_object() && overview["problems"].is_array())
        for (const auto& problem : overview["problems"])
            if (problem.value("id", "") == id) return problem;
    return nullptr;
}

// Problem ids are public in the overview: with a web PIN set only a logged-in browser acknowledges.
TEST(WebAPIProgram, WithAPinOnlyALoggedInBrowserAcknowledgesAProblem) {
    qv::Device meter;
    meter.name = "Stummer Zähler";
    meter.host = "127.0.0.1";
    meter.port = freeLoopbackPort();  // nobody listens: the meter loses its connection
    meter.autoConnect = true;
    meter.pollInterval = 0.2;
    meter.timeout = 0.3;
    nlohmann::json settings = TestServerProgram::webSettings({{"pin", "8642"}, {"enabled", true}});
    settings["devices.v1"] = "[" + meter.toJSON().dump() + "]";
    TestServerProgram server(settings);
    ASSERT_TRUE(server.started()) << server.output();
    ASSERT_TRUE(pinHashed(server));
    const std::string id = "pw/" + meter.id + "/comm";
    ASSERT_TRUE(waitFor([&] { return meterProblem(server, id).is_object(); }, 60s)) << server.get("/api/overview").body;
    EXPECT_EQ(meterProblem(server, id)["acked"], false);
    const std::string body = nlohmann::json{{"ids", {id}}, {"note", "Kabel gezogen"}}.dump();

    const auto anonymous = server.post("/api/problem/ack", body);
    EXPECT_EQ(anonymous.status, 403);
    EXPECT_EQ(anonymous.body,
              R"j({"error":"Nur ansehen – schalten und einstellen geht in der Quorvantis-App (gekoppelt) oder am Server"})j");
    const auto wrongSession = server.post("/api/problem/ack", body, "Cookie: qv_session=" + std::string(64, 'a') + "\r\n");
    EXPECT_EQ(wrongSession.status, 403);
    EXPECT_EQ(meterProblem(server, id)["acked"], false);

    const std::string cookie = sessionCookie(server, "8642");
    ASSERT_FALSE(cookie.empty());
    const auto accepted = server.post("/api/problem/ack", body, cookie);
    EXPECT_EQ(accepted.status, 200) << accepted.body;
    const auto problem = meterProblem(server, id, cookie);
    EXPECT_EQ(problem["acked"], true) << problem.dump();
}

// Without a PIN anyone may acknowledge, as before.
TEST(WebAPIProgram, WithoutAPinAnyoneAcknowledges) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    const auto answer = server.post("/api/problem/ack", R"({"ids":["pw/gibtsnicht/comm"]})");
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(nlohmann::json::parse(answer.body, nullptr, false).value("ready", false), true) << answer.body;
}

TEST(WebAPIProgram, ViewLockLeavesInfoLoginAndTheAdminNotice) {
    TestServerProgram server(
        TestServerProgram::webSettings({{"pin", "1357"}, {"enabled", true}, {"viewRequiresLogin", true}}));
    ASSERT_TRUE(server.started()) << server.output();
    ASSERT_TRUE(pinHashed(server));
    EXPECT_EQ(server.get("/api/overview").status, 401);
    EXPECT_EQ(server.get("/api/overview").body, R"j({"error":"Anmeldung nötig"})j");
    EXPECT_EQ(server.get("/api/admin/x").status, 404);
    const auto info = nlohmann::json::parse(server.get("/api/info").body);
    EXPECT_EQ(info["viewLocked"], true);
    EXPECT_EQ(info["authed"], false);
    EXPECT_EQ(info["pinSet"], true);

    const std::string cookie = sessionCookie(server, "1357");
    ASSERT_FALSE(cookie.empty());
    const auto overview = server.ask("GET /api/overview HTTP/1.1\r\nHost: localhost\r\n" + cookie + "\r\n");
    EXPECT_EQ(overview.status, 200);
    const auto unlocked = nlohmann::json::parse(
        server.ask("GET /api/info HTTP/1.1\r\nHost: localhost\r\n" + cookie + "\r\n").body);
    EXPECT_EQ(unlocked["viewLocked"], false);
    EXPECT_EQ(unlocked["authed"], true);
}

TEST(WebAPIProgram, LiveAnswersWithTheDemoMeter) {
    qv::Device meter;
    meter.name = "Demo FOH";
    meter.kind = qv::ConnectionKind::demo;
    meter.autoConnect = true;
    meter.pollInterval = 0.2;
    nlohmann::json settings = {{"devices.v1", "[" + meter.toJSON().dump() + "]"}};
    TestServerProgram server(settings);
    ASSERT_TRUE(server.started()) << server.output();

    // The demo meter comes online and delivers its power (beside the test server's simulated meter).
    nlohmann::json power;
    nlohmann::json device;
    ASSERT_TRUE(waitFor(
        [&] {
            power = nlohmann::json::parse(server.get("/api/power").body, nullptr, false);
            if (!power.is_object() || !power["devices"].is_array()) return false;
            for (const auto& entry : power["devices"])
                if (entry["id"] == meter.id) device = entry;
            return power["devices"].size() == 2 && device.is_object() && device["status"] == "online" &&
                   device["p"].is_number();
        },
        30s))
        << power.dump();
    EXPECT_EQ(device["id"], meter.id);
    EXPECT_EQ(device["name"], "Demo FOH");
    EXPECT_EQ(device.size(), 29u) << device.dump();
    for (const char* triple : {"u", "ull", "i", "pPhase", "thdU", "min", "max", "iMax"}) EXPECT_EQ(device[triple].size(), 3u) << triple;
    EXPECT_TRUE(device["offline"].is_null());
    EXPECT_TRUE(device["last"].is_null());
    EXPECT_TRUE(power["totalP"].is_number());
    EXPECT_TRUE(power["ups"].is_array());
    EXPECT_TRUE(power["recording"].is_null());

    const auto overview = nlohmann::ordered_json::parse(server.get("/api/overview").body);
    EXPECT_EQ(overview["ready"], true);
    std::vector<std::string> keys;
    for (const auto& [key, value] : overview.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ready", "running", "open", "worst", "show", "maintenance", "areas",
                                              "sites", "problems"}));
    ASSERT_EQ(overview["areas"].size(), 4u);
    const char* ids[] = {"power", "lighting", "network", "services"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(overview["areas"][i]["id"], ids[i]);
        EXPECT_EQ(overview["areas"][i].size(), 5u);
    }
    EXPECT_NE(overview["areas"][0]["value"], "–");  // a meter online gives a figure
    EXPECT_NE(overview["areas"][0]["caption"].get<std::string>().find(" · 0 Verteiler"), std::string::npos);
    EXPECT_EQ(overview["show"]["active"], false);
    EXPECT_TRUE(overview["show"]["until"].is_null());

    const auto network = nlohmann::json::parse(server.get("/api/network").body);
    EXPECT_EQ(network.size(), 20u) << network.dump();
    for (const char* list : {"nodeList", "adapters", "problems", "devices", "ups", "universeList", "controllers"})
        EXPECT_TRUE(network[list].is_array()) << list;
    EXPECT_EQ(network["total"], 0);

    const auto events = nlohmann::json::parse(server.get("/api/events").body);
    ASSERT_TRUE(events["events"].is_array());
    for (const auto& e : events["events"]) EXPECT_EQ(e.size(), 5u) << e.dump();

    const auto detail = nlohmann::json::parse(server.get("/api/device/" + meter.id).body);
    EXPECT_EQ(detail["name"], "Demo FOH");
    EXPECT_EQ(detail["status"], "online");
    EXPECT_EQ(detail.size(), 20u) << detail.dump();
    ASSERT_FALSE(detail["groups"].empty());
    EXPECT_FALSE(detail["groups"][0]["rows"].empty());
    EXPECT_EQ(detail["groups"][0]["rows"][0].size(), 5u);  // a delivered value: label, value, min, max, maxTime

    const auto info = nlohmann::json::parse(server.get("/api/info").body);
    EXPECT_EQ(info["platform"], "Linux");
    EXPECT_EQ(info["server"], true);  // started without a display
    EXPECT_TRUE(info["httpsURL"].is_null());
    EXPECT_EQ(info["control"], "view");
}

}  // namespace
}  // namespace qvtest
