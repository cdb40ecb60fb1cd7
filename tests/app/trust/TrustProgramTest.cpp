#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string fileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t fileMode(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

fs::path deviceKeyItem(const qvtest::ProgramHome& home) { return home.root() / "keychain" / "quorvantis.device-key" / "device"; }

TEST(TrustProgram, ServerMakesItsDeviceKeyPrivateAndKeepsItAcrossRestarts) {
    qvtest::ProgramHome home;
    const auto item = deviceKeyItem(home);
    std::string firstKey;
    {
        qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
        ASSERT_TRUE(qvtest::waitFor([&] { return fs::exists(item) && fs::file_size(item) == 32; }, 20s)) << program.output();
        EXPECT_EQ(fileMode(item), 0600u);
        EXPECT_EQ(fileMode(item.parent_path()), 0700u);
        firstKey = fileContent(item);
        EXPECT_EQ(program.terminate(SIGTERM, 10s), 0);
    }
    fs::remove(home.root() / "program.log");  // the first run's output must not count for the second
    qvtest::ProgramProcess again(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(qvtest::waitFor([&] { return again.output().find("ohne Bildschirm") != std::string::npos; }, 20s))
        << again.output();
    EXPECT_EQ(again.terminate(SIGTERM, 10s), 0);
    EXPECT_EQ(fileContent(item), firstKey);
    EXPECT_EQ(again.output().find("Geräteschlüssel"), std::string::npos) << again.output();
}

TEST(TrustProgram, DamagedDeviceKeyIsReportedAndKept) {
    qvtest::ProgramHome home;
    const auto item = deviceKeyItem(home);
    fs::create_directories(item.parent_path());
    std::ofstream(item, std::ios::binary) << std::string(31, 'k');
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string expected = "Geräteschlüssel in der Schlüsselablage nicht lesbar (0) – Eintrag bleibt unverändert";
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(expected) != std::string::npos; }, 20s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), 0);
    EXPECT_EQ(fileContent(item), std::string(31, 'k'));
}

}  // namespace
