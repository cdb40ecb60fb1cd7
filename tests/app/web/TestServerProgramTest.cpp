// The program as a test server, seen from outside over its socket: the static web app with its
// headers, the Host check, refused paths, the PIN login with its throttle and cookie, the logout,
// and the refused starts. A headless Chromium loads the start page where Chromium is installed.
#include "TestServerProgram.h"

#include <gtest/gtest.h>

#include "Quorvantis/shell/TestServer.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <string>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; connect-src "
    "'self'; frame-ancestors 'none'";

TEST(TestServerProgram, ServesTheWebAppWithItsHeaders) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    EXPECT_NE(server.output().find("Test-Server: http://127.0.0.1:" + std::to_string(server.port()) + " · Datenordner " +
                                   server.dataFolder() + "\n"),
              std::string::npos)
        << server.output();

    for (const char* route : {"/", "/uebersicht", "/dc/3"}) {
        const auto page = server.get(route);
        EXPECT_EQ(page.status, 200) << route;
        EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(page.header("cache-control"), "no-cache");
        EXPECT_EQ(page.header("content-security-policy"), kPolicy);
        EXPECT_EQ(page.header("x-frame-options"), "DENY") << route;
        EXPECT_NE(page.body.find("<title>Quorvantis</title>"), std::string::npos);
    }
    const auto icon = server.get("/icon-192.png");
    EXPECT_EQ(icon.header("content-type"), "image/png");
    EXPECT_EQ(icon.header("cache-control"), "max-age=86400");
    const auto worker = server.get("/sw.js");
    EXPECT_EQ(worker.header("service-worker-allowed"), "/");
    EXPECT_EQ(worker.header("cache-control"), "no-cache");

    // Every file the start page names is there.
    const std::string page = server.get("/").body;
    const std::regex reference(R"re((?:src|href)="(/[^"]*)")re");
    int named = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), reference); it != std::sregex_iterator(); ++it, ++named)
        EXPECT_EQ(server.get((*it)[1]).status, 200) << (*it)[1];
    EXPECT_GE(named, 4);
}

TEST(TestServerProgram, HostCheckAndRefusedPaths) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    struct HostCase {
        std::string host;
        int status;
    };
    const HostCase hosts[] = {
        {"localhost:" + std::to_string(server.port()), 200}, {"LOCALHOST", 200}, {"192.168.1.20", 200},
        {"buehne.local", 200}, {"evil.example", 403}, {"1.2.3", 403},
        // The IPv6 loopback literal names this machine as 127.0.0.1 does; other literals do not.
        {"[::1]:" + std::to_string(server.port()), 200}, {"[::1]", 200}, {"[::1]:8470", 200},
        {"[fe80::1]:8470", 403}, {"[::1]x:8470", 403}, {"[::1", 403},
    };
    for (const auto& c : hosts) {
        const auto answer = server.get("/", c.host);
        EXPECT_EQ(answer.status, c.status) << c.host;
        if (c.status == 403) {
            EXPECT_EQ(answer.body, R"({"error":"Host nicht erlaubt"})");
        }
    }
    EXPECT_EQ(server.get("/gibtsnicht.js", "evil.example").status, 403);  // before any file

    struct PathCase {
        const char* target;
        int status;
    };
    const PathCase paths[] = {
        {"/../../../etc/passwd", 400},         {"/%2e%2e/%2e%2e/etc/passwd", 400}, {"/app.js%2f..%2f..%2fx", 400},
        {"/index.html%00.png", 400},           {"/..%5c..%5cetc", 400},            {"/.versteckt", 404},
        {"/gibtsnicht.js", 404},
    };
    for (const auto& c : paths) {
        const auto answer = server.get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target;
        EXPECT_EQ(answer.body.find("root:"), std::string::npos);
    }
    EXPECT_EQ(server.get("/../etc/passwd").body, R"({"error":"ungültiger Pfad"})");
}

TEST(TestServerProgram, RefusesRequestsWhoseFramingIsAmbiguous) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    struct FramingCase {
        const char* name;
        std::string request;
        int status;
        const char* error;
    };
    const FramingCase cases[] = {
        // The Host check must not be passed by a second, allowed Host line.
        {"TwoHosts", "GET / HTTP/1.1\r\nHost: evil.example\r\nHost: localhost\r\n\r\n", 400, "ungültige Anfrage"},
        {"TwoLengths",
         "POST /api/login HTTP/1.1\r\nHost: localhost\r\nContent-Length: 8\r\nContent-Length: 0\r\n\r\npin=2468", 400,
         "ungültige Anfrage"},
        {"BareLineFeeds", "GET / HTTP/1.1\nHost: localhost\n\n", 400, "ungültige Anfrage"},
        {"Chunked", "GET / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501,
         "nicht unterstützt"},
        // Announced too large: answered with the head, no body byte follows.
        {"LengthOverTheLimit", "POST /api/login HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2000001\r\n\r\n", 413,
         "zu groß"},
    };
    for (const auto& c : cases) {
        const auto answer = server.ask(c.request);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, nlohmann::json({{"error", c.error}}).dump()) << c.name;
    }
    EXPECT_EQ(server.get("/").status, 200);  // the server goes on answering
}

TEST(TestServerProgram, PinLoginThrottleCookieAndLogout) {
    // A PIN as an older version stored it: the program hashes it and saves the record again.
    TestServerProgram server(TestServerProgram::webSettings({{"pin", "2468"}, {"enabled", true}}));
    ASSERT_TRUE(server.started()) << server.output();
    ASSERT_TRUE(waitFor(
        [&server] {
            const auto settings = server.settings();
            if (!settings || !settings->contains("web.v1")) return false;
            const auto bytes = qv::base64Decode((*settings)["web.v1"]["$data"].get<std::string>());
            return bytes && std::string(bytes->begin(), bytes->end()).find("pbkdf2-sha256$") != std::string::npos;
        },
        30s));

    const auto right = server.post("/api/login", R"({"pin":"2468"})", {}, "127.0.0.2");
    ASSERT_EQ(right.status, 200);
    EXPECT_EQ(right.body, R"({"ok":true})");
    const std::regex cookieForm("qv_session=([0-9a-f]{64}); Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict");
    const std::string setCookie = right.header("set-cookie");
    std::smatch cookie;
    ASSERT_TRUE(std::regex_match(setCookie, cookie, cookieForm)) << setCookie;
    const auto secure = server.post("/api/login", R"({"pin":"2468"})", "X-Forwarded-Proto: https\r\n", "127.0.0.2");
    EXPECT_TRUE(secure.header("set-cookie").ends_with("; SameSite=Strict; Secure"));
    const auto plain = server.ask(
        "POST /api/login HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\npin=2468");
    EXPECT_EQ(plain.status, 400);
    EXPECT_EQ(plain.body, R"({"error":"JSON erwartet"})");

    for (int i = 0; i < 5; ++i) {
        const auto wrong = server.post("/api/login", R"({"pin":"1111"})");
        EXPECT_EQ(wrong.status, 401);
        EXPECT_EQ(wrong.body, R"({"error":"PIN falsch"})");
    }
    for (const char* pin : {R"({"pin":"1111"})", R"({"pin":"2468"})"}) {
        const auto blocked = server.post("/api/login", pin);
        EXPECT_EQ(blocked.status, 429);
        EXPECT_EQ(blocked.body, R"({"error":"Zu viele Versuche – eine Minute warten"})");
    }

    // The logout ends the session on the server as well: it is gone from the stored sessions.
    const auto sessionsStored = [&server](std::size_t count) {
        const auto settings = server.settings();
        return settings && settings->contains("web.sessions.v2") && (*settings)["web.sessions.v2"].size() == count;
    };
    ASSERT_TRUE(waitFor([&] { return sessionsStored(2); }, 30s));
    const auto out = server.post("/api/logout", "{}", "Cookie: qv_session=" + cookie[1].str() + "\r\n");
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.header("set-cookie"), "qv_session=; Path=/; Max-Age=0");
    EXPECT_TRUE(waitFor([&] { return sessionsStored(1); }, 30s));
}

TEST(TestServerProgram, RefusedStarts) {
    struct Case {
        const char* port;
        bool dataFolder;
        bool asInstalledName;
        const char* text;
    };
    const Case cases[] = {
        {"8470", true, false, "Port 1025–65535, nicht 8470"},
        {"1024", true, false, "Port 1025–65535, nicht 8470"},
        {"65536", true, false, "Port 1025–65535, nicht 8470"},
        {"30000", false, false, "QUORVANTIS_DATA fehlt – der Test-Server läuft nur mit eigenem Datenordner"},
        {"30000", true, true, "Bitte als Kopie unter anderem Namen starten (eigene Einstellungen), nicht als Quorvantis/App"},
    };
    for (const auto& c : cases) {
        ProgramHome home;
        const std::string data = (home.root() / "d").string();
        const std::string copy = std::string(QV_BINARY_DIR) + "/quorvantis-refused-" + std::to_string(::getpid());
        std::error_code ec;
        std::filesystem::create_hard_link(programPath(), copy, ec);
        if (ec) std::filesystem::copy_file(programPath(), copy, std::filesystem::copy_options::overwrite_existing, ec);
        ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", c.dataFolder ? "QUORVANTIS_DATA=" + data : "X="},
                               {"--test-server", c.port}, c.asInstalledName ? programPath() : copy);
        EXPECT_EQ(program.terminate(0, 30s), 1) << c.port;
        EXPECT_EQ(program.output(), std::string(c.text) + "\n") << c.port;
        std::filesystem::remove(copy, ec);
    }
}

// The installed program's name is refused in any letter case; another name is not.
TEST(TestServerRefusal, TheInstalledNameIsRefusedWhateverItsCase) {
    const std::string copyText =
        "Bitte als Kopie unter anderem Namen starten (eigene Einstellungen), nicht als Quorvantis/App";
    for (const char* name : {"quorvantis", "Quorvantis", "QUORVANTIS", "QuorVantis"})
        EXPECT_EQ(qv::TestServer::refusal("/tmp/d", name, "30000"), copyText) << name;
    for (const char* name : {"quorvantis-copy", "quorvantis2", "Quorvantis Test"})
        EXPECT_EQ(qv::TestServer::refusal("/tmp/d", name, "30000"), "") << name;
}

TEST(TestServerProgram, HeadlessChromiumLoadsTheStartPageWithoutConsoleMessages) {
    const std::string chromium = "/usr/bin/chromium";
    if (::access(chromium.c_str(), X_OK) != 0)
        GTEST_SKIP() << "Chromium fehlt (/usr/bin/chromium, Debian-Paket \"chromium\"): Browser-Test übersprungen.";
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    ProgramHome browserHome;
    const auto dom = browserHome.root() / "dom.html";
    const auto log = browserHome.root() / "browser.log";
    const std::string command = "timeout 90 " + chromium + " --headless --no-sandbox --disable-gpu --no-first-run " +
                                "--user-data-dir=" + (browserHome.root() / "profil").string() +
                                " --enable-logging=stderr --v=0 --virtual-time-budget=5000 --dump-dom http://127.0.0.1:" +
                                std::to_string(server.port()) + "/ > " + dom.string() + " 2> " + log.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream domIn(dom), logIn(log);
    const std::string shown((std::istreambuf_iterator<char>(domIn)), std::istreambuf_iterator<char>());
    const std::string messages((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    // The script ran (the policy let it through) and changed the page.
    EXPECT_NE(shown.find("data-bereit=\"1\""), std::string::npos) << shown;
    // Every message of the page (errors, refused resources, policy violations) is logged as CONSOLE.
    EXPECT_EQ(messages.find(":CONSOLE"), std::string::npos) << messages;
}

}  // namespace
}  // namespace qvtest
