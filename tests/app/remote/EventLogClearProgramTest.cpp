// The running program as a server, seen from a paired client: its network event log file holds
// events from an earlier run; the client's "net.clearEvents" empties the file, and events logged
// afterwards start it anew.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

#include "support/LoopbackServer.h"
#include "support/PairedProgramClient.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string code = "482915";

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EventLogClearProgram, ClientsClearEventsEmptiesTheServersLogFile) {
    qvtest::ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    home.writeSettings(qvtest::webSettingsOnPort(port));
    const fs::path folder = home.root() / "data" / "Quorvantis";
    fs::create_directories(folder);
    const fs::path log = folder / "Netzwerk-Protokoll.jsonl";
    std::ofstream(log, std::ios::binary)
        << R"({"id":"0B4C7B2E-6A55-4F0B-9C57-2D1E8A9F0C11","date":787000000,"level":"warning","text":"Switch Bühne weg","source":"Netzwerk"})"
        << "\n"
        << R"({"id":"1C5D8C3F-7B66-4A1C-8D68-3E2F9B0A1D22","date":787000001,"level":"alarm","text":"Pult offline","source":"Netzwerk"})"
        << "\n";
    qvtest::seedPairingCode(folder, code);

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(qvtest::servingLine(port)) != std::string::npos; }, 30s))
        << program.output();
    ASSERT_TRUE(qvtest::waitFor([&] { return bytesOf(log).find("Pult offline") != std::string::npos; }, 20s))
        << "the earlier events are taken over: " << bytesOf(log);

    qvtest::PairedProgramClient client(port);
    ASSERT_TRUE(client.pair(code)) << program.output();
    const auto [status, body] = client.post("/api/v2/action/net.clearEvents", "{}");
    EXPECT_EQ(status, 200) << body;
    EXPECT_TRUE(qvtest::waitFor([&] { return fs::exists(log) && fs::file_size(log) == 0; }, 10s))
        << "the log file is emptied: " << bytesOf(log);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file stays behind";

    // The cleared events do not come back when the program ends.
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    const std::string after = bytesOf(log);
    EXPECT_EQ(after.find("Pult offline"), std::string::npos) << after;
}

}  // namespace
