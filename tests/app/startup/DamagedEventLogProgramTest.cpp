// The server, started on a network event log with unreadable lines, keeps that file aside, says so
// and writes the readable events back.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string eventLogBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DamagedEventLogProgram, UnreadableLinesAreKeptAsideAndTheReadableOnesStay) {
    qvtest::ProgramHome home;
    const fs::path folder = home.root() / "data" / "Quorvantis";
    fs::create_directories(folder);
    const fs::path log = folder / "Netzwerk-Protokoll.jsonl";
    const std::string readable =
        R"({"id":"0B4C7B2E-6A55-4F0B-9C57-2D1E8A9F0C11","date":787000000,"level":"warning","text":"Switch Bühne weg","source":"Netzwerk"})";
    const std::string damaged = readable + "\n" + std::string("\x00\xff kaputt\n", 10) + "{\"id\":";
    std::ofstream(log, std::ios::binary) << damaged;

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string said = "Netzwerk-Protokoll „" + log.string() + "“ nicht lesbar – beiseitegelegt als „" + log.string() +
                             ".defekt“";
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(said) != std::string::npos; }, 20s)) << program.output();
    EXPECT_TRUE(qvtest::waitFor([&] { return eventLogBytes(log).find("Switch Bühne weg") != std::string::npos; }, 20s))
        << "the readable event is written back: " << eventLogBytes(log);
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    EXPECT_EQ(eventLogBytes(fs::path(log.string() + ".defekt")), damaged) << "the damaged original, byte for byte";
    const auto kept = eventLogBytes(log);
    EXPECT_EQ(kept.find("kaputt"), std::string::npos);
    EXPECT_NE(kept.find("\"text\":\"Switch Bühne weg\""), std::string::npos) << kept;
}

}  // namespace
