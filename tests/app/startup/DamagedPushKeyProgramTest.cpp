// The server, started with a Web Push key in the keychain that cannot be read, says so, runs on and
// leaves the key's item as it was instead of making a new one.
#include <gtest/gtest.h>

#include <fstream>

#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string pushKeyBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DamagedPushKeyProgram, UnreadableKeyIsReportedAndNeverReplaced) {
    qvtest::ProgramHome home;
    const fs::path item = home.root() / "keychain" / "quorvantis.web" / "web.vapid";
    fs::create_directories(item.parent_path());
    const std::string damaged(31, 'v');
    std::ofstream(item, std::ios::binary) << damaged;

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string said = "Web-Push: VAPID-Schlüssel in der Schlüsselablage nicht lesbar – Eintrag „web.vapid“ bleibt "
                             "unverändert, Web-Push sendet nicht";
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(said) != std::string::npos; }, 20s)) << program.output();
    EXPECT_TRUE(qvtest::waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 20s))
        << "the server runs on: " << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    EXPECT_EQ(pushKeyBytes(item), damaged) << "no new key took its place";
}

}  // namespace
