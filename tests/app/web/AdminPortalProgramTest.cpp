// The admin portal of the real program as a test server, over its socket: the status of a caller on
// the device itself, a refused and an accepted login with the installation's start password, the
// must-change session setting an own password (the account file appears with mode 0600), the
// same-origin guard and the logout.
#include "TestServerProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace qvtest {
namespace {

nlohmann::json adminBody(const ProgramAnswer& answer) { return nlohmann::json::parse(answer.body, nullptr, false); }

// The start password is a setting: another one given there replaces the default.
TEST(AdminPortalProgram, TheStartPasswordComesFromItsSetting) {
    TestServerProgram server(nlohmann::json{{"admin.startPassword", "kiwis"}});
    ASSERT_TRUE(server.started()) << server.output();
    EXPECT_EQ(server.post("/api/admin/login", R"({"login":"admin","password":"pelor"})").status, 401);
    const auto login = server.post("/api/admin/login", R"({"login":"admin","password":"kiwis"})");
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(adminBody(login)["mustChange"], true);
}

// Over a path that is not the device's own (here its Tailscale name) the start password is refused,
// and the refusal names the port the portal answers on: the web server's, not a fixed one.
TEST(AdminPortalProgram, StartPasswordRefusalNamesTheServersPort) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    const std::string body = R"({"login":"admin","password":"pelor"})";
    const auto refused = server.ask("POST /api/admin/login HTTP/1.1\r\nHost: pi.tail1234.ts.net\r\n"
                                    "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_EQ(refused.status, 403) << refused.body;
    const std::string text = adminBody(refused).value("error", "");
    EXPECT_NE(text.find("Mit dem Startpasswort (Benutzer admin) nur im eigenen WLAN des "), std::string::npos) << text;
    EXPECT_NE(text.find("(http://10.42.0.1:" + std::to_string(server.port()) + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("8480"), std::string::npos) << text;
}

TEST(AdminPortalProgram, LoginWithTheStartPasswordThenAnOwnPassword) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();

    const auto status = adminBody(server.get("/api/admin/status"));
    EXPECT_EQ(status["available"], true);
    EXPECT_EQ(status["local"], "geraet");
    EXPECT_EQ(status["start"], true);
    EXPECT_EQ(status["authed"], false);

    const std::string start = "pelor";  // the start password's default
    const auto wrong = server.post("/api/admin/login", R"({"login":"admin","password":"falsch"})");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(adminBody(wrong)["error"], "Benutzer oder Passwort falsch");

    const auto login = server.post("/api/admin/login", nlohmann::json{{"login", "admin"}, {"password", start}}.dump());
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(adminBody(login)["mustChange"], true);
    const std::string cookie = login.header("set-cookie");
    ASSERT_EQ(cookie.rfind("qv_admin=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("; Path=/api/admin; HttpOnly; SameSite=Strict"), std::string::npos);
    const std::string session = "Cookie: " + cookie.substr(0, cookie.find(';')) + "\r\n";

    const auto foreign = server.post("/api/admin/password", R"({"password":"Kiesel Drachenboot Anorak"})",
                                     session + "Origin: http://evil.example\r\n");
    EXPECT_EQ(foreign.status, 403);

    const auto set = server.post("/api/admin/password", R"({"password":"Kiesel Drachenboot Anorak"})", session);
    EXPECT_EQ(set.status, 200) << set.body;
    const auto file = std::filesystem::path(server.dataFolder()) / "admin-konto.json";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto authed = adminBody(server.ask("GET /api/admin/status HTTP/1.1\r\nHost: localhost\r\n" + session + "\r\n"));
    EXPECT_EQ(authed["authed"], true);
    EXPECT_EQ(authed["start"], false);
    EXPECT_EQ(server.post("/api/admin/login", nlohmann::json{{"login", "admin"}, {"password", start}}.dump()).status, 401);

    const auto logout = server.post("/api/admin/logout", "", session);
    EXPECT_EQ(logout.status, 200);
    EXPECT_EQ(logout.header("set-cookie"), "qv_admin=; Path=/api/admin; Max-Age=0; HttpOnly; SameSite=Strict");
    EXPECT_EQ(server.get("/api/admin/unbekannt").status, 404);
    EXPECT_NE(server.output().find("Geräte-Konto: Angemeldet als admin (127.0.0.1, am Gerät)"), std::string::npos)
        << server.output();
}

}  // namespace
}  // namespace qvtest
