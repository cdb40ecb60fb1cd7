// A damaged admin account file of the real program, from outside: the test server sets it aside and
// says at start that the account is locked, refuses the start password over HTTP with that reason
// (also after a restart), and "--admin-reset" opens it again with the newly drawn start password.
#include "TestServerProgram.h"

#include "core/admin/AdminAccount.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

TEST(AdminDamagedAccountProgram, LocksUntilAdminResetThenTheStartPasswordOpens) {
    const std::string garbage = "{\"version\":1,\"nonce\":\"ab12\",\"kdf\":\"pbkdf2-sha256\",\"iterat";
    TestServerProgram server(nlohmann::json::object(), [&](const std::filesystem::path& data) {
        std::ofstream(data / qv::AdminAccount::fileName) << garbage;
    });
    ASSERT_TRUE(server.started()) << server.output();
    const auto file = std::filesystem::path(server.dataFolder()) / qv::AdminAccount::fileName;
    const std::string aside = file.string() + ".defekt";
    EXPECT_NE(server.output().find("Geräte-Konto „" + file.string() + "“ nicht lesbar – beiseitegelegt als „" + aside + "“"),
              std::string::npos)
        << server.output();
    EXPECT_NE(server.output().find(qv::AdminAccount::lockedText), std::string::npos) << server.output();
    std::ifstream kept(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);

    const std::string startLogin = R"({"login":"admin","password":"pelor"})";
    const auto refused = server.post("/api/admin/login", startLogin);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(nlohmann::json::parse(refused.body, nullptr, false).value("error", ""), qv::AdminAccount::lockedText);

    ASSERT_TRUE(server.restart()) << server.output();
    EXPECT_NE(server.output().find(qv::AdminAccount::lockedText), std::string::npos) << server.output();
    EXPECT_EQ(server.post("/api/admin/login", startLogin).status, 403);
    EXPECT_FALSE(std::filesystem::exists(aside + "-2"));

    // The operator's reset, with the server's data folder and keychain, while the server runs.
    ProgramHome resetHome;
    ProgramProcess reset(resetHome,
                         {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_DATA=" + server.dataFolder(),
                          "QUORVANTIS_KEYCHAIN_DIR=" + (server.home().root() / "keychain").string()},
                         {"--admin-reset"});
    EXPECT_EQ(reset.terminate(0, 60s), 0) << reset.output();
    std::smatch found;
    const std::string output = reset.output();
    ASSERT_TRUE(std::regex_search(output, found, std::regex("Anmeldung: admin / ([a-z]{5}) "))) << output;

    const auto login = server.post("/api/admin/login", nlohmann::json{{"login", "admin"}, {"password", found[1].str()}}.dump());
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(nlohmann::json::parse(login.body, nullptr, false).value("mustChange", false), true);
}

}  // namespace
}  // namespace qvtest
