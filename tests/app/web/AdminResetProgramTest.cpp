// "--admin-reset" of the real program: an account with an own password goes back to its start state
// with a newly drawn start password, which the program prints and which then opens the account.
#include "core/admin/AdminAccount.h"
#include "platform/Keychain.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

TEST(AdminResetProgram, ResetsTheAccountToAFreshStartPassword) {
    ProgramHome home;
    const auto data = home.root() / "geraet";
    const auto file = data / qv::AdminAccount::fileName;
    qv::AdminAccount before(file, std::string("pelor"));
    before.setPassword("Kiesel Drachenboot Anorak", std::nullopt, "quorvantis-pi");
    ASSERT_TRUE(before.current()->hash);
    const std::string generation = before.generation();

    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_DATA=" + data.string()}, {"--admin-reset"});
    EXPECT_EQ(program.terminate(0, 60s), 0) << program.output();
    std::smatch found;
    const std::string output = program.output();
    ASSERT_TRUE(std::regex_search(output, found, std::regex("Anmeldung: admin / ([a-z]{5}) "))) << output;
    const std::string drawn = found[1];

    qv::AdminAccount after(file, drawn);
    const auto stored = after.current();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->hash);
    EXPECT_NE(after.generation(), generation);
    EXPECT_NE(after.generation(), "start");
    const qv::AdminAccount::LoginResult startLogin{qv::AdminAccount::LoginResult::Kind::ok, true};
    EXPECT_EQ(after.check("admin", drawn, true), startLogin);
    EXPECT_EQ(after.check("admin", "Kiesel Drachenboot Anorak", true).kind, qv::AdminAccount::LoginResult::Kind::wrong);

    // The running server reads the start password afresh: the keychain item of this home holds it.
    ::setenv("QUORVANTIS_KEYCHAIN_DIR", (home.root() / "keychain").c_str(), 1);
    EXPECT_EQ(qv::AdminAccount::installationStartPassword(), drawn);
    EXPECT_EQ(qv::AdminAccount(file).check("admin", drawn, true), startLogin);
    ::unsetenv("QUORVANTIS_KEYCHAIN_DIR");
}

}  // namespace
}  // namespace qvtest
