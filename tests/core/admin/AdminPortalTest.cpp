#include "core/admin/AdminPortal.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qv;
namespace fs = std::filesystem;

class AdminPortalDesk : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("qv-portal-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeClock fake;
    ScopedClock use{fake};
    std::shared_ptr<AdminAccount> account;
    std::unique_ptr<AdminPortal> portal;
    std::vector<std::pair<std::string, bool>> lines;

    void SetUp() override {
        fs::remove_all(folder);
        account = std::make_shared<AdminAccount>(folder / "admin-konto.json", "qzmvk");
        portal = std::make_unique<AdminPortal>(account);
        portal->log = [this](const std::string& text, bool alarm) { lines.emplace_back(text, alarm); };
        portal->hostname = [] { return "klangturm"; };
    }
    void TearDown() override { fs::remove_all(folder); }

    static AdminPortal::Request call(const std::string& method, const std::string& action, nlohmann::json body,
                                     const std::string& remote, const std::string& local,
                                     std::optional<std::string> token = std::nullopt) {
        AdminPortal::Request request{method, action, std::move(body), {{"host", local + ":8480"}}, remote, local};
        if (token) request.headers["cookie"] = "qv_admin=" + *token;
        return request;
    }
    static std::string tokenOf(const AdminPortal::Reply& reply) {
        const std::string cookie = reply.setCookie.value_or("");
        return cookie.substr(9, 64);
    }
};

// The portal may be served on another port than its own default: the refusal names where it answers.
TEST_F(AdminPortalDesk, StartPasswordRefusalNamesThePortItIsServedOn) {
    for (const int served : {8470, 18471, 8480}) {
        portal->servedPort = [served] { return served; };
        const auto cable = portal->handleAccount(
            call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "169.254.3.3", "169.254.1.1"), false);
        ASSERT_TRUE(cable);
        EXPECT_EQ(cable->status, 403);
        const std::string text = cable->json["error"].get<std::string>();
        EXPECT_EQ(text, AdminPortal::startOnlyText("Gerät", served));
        EXPECT_NE(text.find("(http://10.42.0.1:" + std::to_string(served) + ")"), std::string::npos) << text;
    }
}

TEST_F(AdminPortalDesk, StartPasswordOverWlanMustBeReplacedCableIsRefused) {
    const auto cable = portal->handleAccount(
        call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "169.254.3.3", "169.254.1.1"), false);
    ASSERT_TRUE(cable);
    EXPECT_EQ(cable->status, 403);
    EXPECT_EQ(cable->json["error"], AdminPortal::startOnlyText("Gerät", 8480));
    EXPECT_NE(cable->json["error"].get<std::string>().find("http://10.42.0.1:8480"), std::string::npos);
    EXPECT_EQ(cable->json["error"].get<std::string>().find("qzmvk"), std::string::npos);  // never told to a stranger
    EXPECT_EQ(lines.back(), std::make_pair(std::string("Anmeldung mit dem Startpasswort von 169.254.3.3 (Kabel direkt) "
                                                       "abgelehnt – nur im eigenen WLAN oder am Gerät"),
                                           true));

    const auto login = portal->handleAccount(
        call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "10.42.0.9", "10.42.0.1"), false);
    ASSERT_EQ(login->status, 200);
    EXPECT_EQ(login->json, (nlohmann::json{{"ok", true}, {"mustChange", true}}));
    EXPECT_EQ(login->setCookie, "qv_admin=" + tokenOf(*login) + "; Path=/api/admin; HttpOnly; SameSite=Strict");
    const auto token = tokenOf(*login);
    const auto refused = portal->authorize(call("POST", "x", {}, "10.42.0.9", "10.42.0.1", token), false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->json["error"], "Zuerst ein eigenes Passwort festlegen");

    const auto missing = portal->handleAccount(call("POST", "password", {}, "10.42.0.9", "10.42.0.1", token), false);
    EXPECT_EQ(missing->json["error"], "Neues Passwort fehlt");
    const auto weak = portal->handleAccount(
        call("POST", "password", {{"password", "Klangturm!2024"}}, "10.42.0.9", "10.42.0.1", token), false);
    EXPECT_EQ(weak->status, 400);
    EXPECT_EQ(weak->json["error"],
              "Passwort zu leicht zu erraten (bekanntes Wort mit Ziffern oder Zeichen) – bitte etwas Eigenes, z. B. "
              "mehrere Wörter");

    // A second browser, then the password change in the first: only the first stays.
    const auto other = tokenOf(*portal->handleAccount(
        call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "10.42.0.7", "10.42.0.1"), false));
    const auto set = portal->handleAccount(
        call("POST", "password", {{"password", "Kiesel Drachenboot Anorak"}}, "10.42.0.9", "10.42.0.1", token), false);
    ASSERT_EQ(set->status, 200);
    EXPECT_FALSE(portal->authorize(call("POST", "x", {}, "10.42.0.9", "10.42.0.1", token), false));
    EXPECT_EQ(portal->authorize(call("POST", "x", {}, "10.42.0.7", "10.42.0.1", other), false)->status, 401);
    const auto status = portal->status(call("GET", "status", {}, "169.254.3.3", "169.254.1.1"), false);
    EXPECT_EQ(status["start"], nullptr);
    EXPECT_EQ(status["local"], "kabel");
    EXPECT_EQ(status["startHere"], false);
    EXPECT_EQ(status["hostname"], "klangturm");
    EXPECT_EQ(status.size(), 14u);

    // The own password now works over the cable; the current password guards further changes.
    const auto cableLogin = portal->handleAccount(
        call("POST", "login", {{"login", "admin"}, {"password", "Kiesel Drachenboot Anorak"}}, "169.254.3.3", "169.254.1.1"),
        false);
    ASSERT_EQ(cableLogin->status, 200);
    const auto wrongCurrent = portal->handleAccount(
        call("POST", "password", {{"email", "a@b.de"}, {"current", "falsch"}}, "169.254.3.3", "169.254.1.1",
             tokenOf(*cableLogin)),
        false);
    EXPECT_EQ(wrongCurrent->status, 403);
    EXPECT_EQ(wrongCurrent->json["error"], "Aktuelles Passwort falsch");

    // Deleting the account file ends every session, with an alarm line.
    fs::remove(folder / "admin-konto.json");
    portal->handleAccount(call("GET", "status", {}, "10.42.0.9", "10.42.0.1"), false);
    EXPECT_TRUE(lines.back().second);
    EXPECT_EQ(portal->authorize(call("POST", "x", {}, "10.42.0.9", "10.42.0.1", token), false)->status, 401);
}

TEST_F(AdminPortalDesk, LoginRefusalsAndLockOut) {
    const auto tooLong = portal->handleAccount(
        call("POST", "login", {{"login", std::string(255, 'a')}, {"password", "x"}}, "192.0.2.1", "192.0.2.2"), false);
    EXPECT_EQ(tooLong->status, 400);
    EXPECT_EQ(tooLong->json["error"], "Eingabe zu lang");
    for (int i = 1; i <= 5; ++i) {
        const auto reply = portal->handleAccount(
            call("POST", "login", {{"login", "admin"}, {"password", "nein"}}, "192.0.2.1", "192.0.2.2"), false);
        EXPECT_EQ(reply->status, 401);
        EXPECT_EQ(reply->json["error"], i < 5 ? "Benutzer oder Passwort falsch"
                                              : "Benutzer oder Passwort falsch – zu viele Fehlversuche, 5 min warten");
    }
    const auto locked = portal->handleAccount(
        call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "192.0.2.1", "192.0.2.2"), false);
    EXPECT_EQ(locked->status, 429);
    EXPECT_EQ(locked->json["error"], "Zu viele Fehlversuche – 5 min warten");
    fake.advance(std::chrono::seconds(300));
    EXPECT_EQ(portal->handleAccount(call("POST", "login", {{"login", "admin"}, {"password", "qzmvk"}}, "192.0.2.1",
                                         "192.0.2.2"),
                                    false)
                  ->status,
              403);

    const auto logout = portal->handleAccount(call("POST", "logout", {}, "192.0.2.1", "192.0.2.2"), false);
    EXPECT_EQ(logout->setCookie, "qv_admin=; Path=/api/admin; Max-Age=0; HttpOnly; SameSite=Strict");
    EXPECT_FALSE(portal->handleAccount(call("GET", "login", {}, "192.0.2.1", "192.0.2.2"), false));
}

TEST_F(AdminPortalDesk, PairingCodeLimitCountsMinutesUp) {
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(portal->codeAllowed("192.0.2.5"));
    const auto refused = portal->codeAllowed("192.0.2.5");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->json["error"], "Zu viele Kopplungscodes – 6 min warten");  // 300 s: 5 + 1
    fake.advance(std::chrono::seconds(241));
    EXPECT_EQ(portal->codeAllowed("192.0.2.5")->json["error"], "Zu viele Kopplungscodes – 1 min warten");  // 59 s
}

TEST(AdminPortalRequest, CookieAndSameOrigin) {
    AdminPortal::Request request;
    request.headers["cookie"] = "andere=1; =x; qv_admin = " + std::string(64, 'b') + " ; ohne";
    EXPECT_EQ(request.cookie(), std::string(64, 'b'));
    request.headers["cookie"] = "qv_admin=";
    EXPECT_FALSE(request.cookie());

    using Headers = std::map<std::string, std::string>;
    EXPECT_TRUE(AdminPortal::sameOrigin({}));
    EXPECT_TRUE(AdminPortal::sameOrigin(Headers{{"host", "x"}}));
    EXPECT_TRUE(AdminPortal::sameOrigin(Headers{{"origin", "http://[FE80::1]:8480"}, {"host", "[fe80::1]:8480"}}));
    EXPECT_FALSE(AdminPortal::sameOrigin(Headers{{"origin", "http://[fe80::1]:8481"}, {"host", "[fe80::1]:8480"}}));
    EXPECT_FALSE(AdminPortal::sameOrigin(Headers{{"origin", "http://evil.example"}, {"host", "10.42.0.1:8480"}}));
    EXPECT_FALSE(AdminPortal::sameOrigin(
        Headers{{"origin", "http://10.42.0.1:8480"}, {"host", "10.42.0.1:8480"}, {"sec-fetch-site", "cross-site"}}));
    EXPECT_TRUE(AdminPortal::sameOrigin(
        Headers{{"origin", "http://10.42.0.1:8480"}, {"host", "10.42.0.1:8480"}, {"sec-fetch-site", "Same-Origin"}}));
}
