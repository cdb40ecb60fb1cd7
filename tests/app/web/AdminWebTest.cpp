// The server's own administration: pairing codes limited per address, removal of a pairing by its
// id, the account watch that ends admin sessions after a command-line reset, the operations this
// build cannot carry out, and the admin page's routes behind a login.
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/web/AdminRoutes.h"
#include "Quorvantis/web/AdminWeb.h"
#include "core/admin/AdminAccount.h"
#include "core/foundation/AppFolders.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <regex>

namespace qv {
namespace {

class AdminWebTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AdminRoutes::mountOnServer(); }
    void TearDown() override { UserDefaults::standard().remove(RemoteServer::tokensKey); }

    static std::string adminWebErrorOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const AdminError& error) {
            return error.text();
        }
        return "";
    }
};

TEST_F(AdminWebTest, FiveCodesPerAddressThenAWaitInMinutes) {
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        const auto reply = AdminWeb::pairCode("10.42.0.23", "Quorvantis-Client", std::nullopt);
        EXPECT_TRUE(std::regex_match(reply["code"].get<std::string>(), std::regex("[0-9]{6}")));
        EXPECT_EQ(reply["minutes"], 10);
        EXPECT_FALSE(reply.contains("link"));
        EXPECT_FALSE(reply.contains("qr"));
    }
    EXPECT_EQ(adminWebErrorOf([] { AdminWeb::pairCode("10.42.0.23", "Quorvantis-Client", std::nullopt); }),
              "Zu viele Kopplungscodes – 5 min warten");
    EXPECT_NO_THROW(AdminWeb::pairCode("10.42.0.24", "Web-Admin", std::nullopt));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Geräte-Konto: Kopplungscode erzeugt (Quorvantis-Client)\n"), std::string::npos) << output;
}

TEST_F(AdminWebTest, UnpairRemovesByIdAndLogsTheName) {
    const std::string key = std::string("0123456789ab") + std::string(52, 'c');
    RemoteServer::save({{key, {"FOH-Rechner", 10, 20, std::nullopt}}});
    EXPECT_EQ(AdminWeb::pairedClients()["clients"][0]["name"], "FOH-Rechner");
    ::testing::internal::CaptureStdout();
    AdminWeb::unpair("0123456789ab", "Quorvantis-Client");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Geräte-Konto: Kopplung entfernt: FOH-Rechner (Quorvantis-Client)\n");
    EXPECT_TRUE(AdminWeb::pairedClients()["clients"].empty());
    EXPECT_EQ(adminWebErrorOf([] { AdminWeb::unpair("0123456789ab", "x"); }), "Kopplung nicht gefunden");
    EXPECT_EQ(adminWebErrorOf([] { AdminWeb::unpair("../etc", "x"); }), "Kopplung nicht gefunden");
}

TEST_F(AdminWebTest, MissingRootHelperAndCaptureAreSaidInGerman) {
    EXPECT_EQ(adminWebErrorOf([] { AdminWeb::tailscaleSetup("x"); }), AdminWeb::helperMissingText);
    EXPECT_EQ(adminWebErrorOf([] { AdminWeb::manet("manet/start", nlohmann::json::object(), "x"); }),
              AdminWeb::manetMissingText);
}

// The first look only records the account's state; a reset on the command line ends the sessions
// and is logged once.
TEST_F(AdminWebTest, TheWatchNoticesACommandLineReset) {
    ::testing::internal::CaptureStdout();
    AdminWeb::watchAccount();
    AdminWeb::watchAccount();
    AdminAccount(AppFolders::data() / AdminAccount::fileName, std::string("kiwis")).reset();
    AdminWeb::watchAccount();
    AdminWeb::watchAccount();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Geräte-Konto: Geräte-Konto auf admin und das Startpasswort zurückgesetzt – alle Admin-Sitzungen beendet\n");
}

TEST_F(AdminWebTest, TheAdminPageRoutesNeedALogin) {
    struct Case {
        const char* method;
        const char* path;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"GET", "/api/admin/net/pair/clients", 401},
        {"POST", "/api/admin/net/pair/code", 401},
        {"POST", "/api/admin/net/pair/remove", 401},
        {"GET", "/api/admin/net/pair/code", 404},
    };
    for (const auto& c : cases) {
        HTTPRequest request;
        request.method = c.method;
        request.path = c.path;
        request.headers = {{"host", "localhost"}};
        request.remoteIP = request.localIP = "127.0.0.1";
        const auto answer = AdminRoutes::route(request);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, *c.status) << c.method << " " << c.path;
    }
}

}  // namespace
}  // namespace qv
