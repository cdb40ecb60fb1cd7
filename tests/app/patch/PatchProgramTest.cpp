// The headless program as a server with a patch file of an earlier run: a paired client's
// "patch.replace" rewrites the file in its compact form, and a change answered just before SIGTERM
// is on disk when the program has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "PatchDataFolder.h"
#include "support/LoopbackServer.h"
#include "support/PairedProgramClient.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string code = "730518";

std::string bytesOf(const fs::path& path) { return qvtest::PatchDataFolder::readFile(path); }

// The fixture IDs in the file, or none while it is missing or not whole JSON.
std::optional<std::string> fixtureIDsIn(const fs::path& path) {
    const auto doc = json::parse(bytesOf(path), nullptr, false);
    if (!doc.is_object() || !doc.contains("fixtures") || !doc["fixtures"].is_array()) return std::nullopt;
    std::string ids;
    for (const auto& f : doc["fixtures"]) ids += f.value("fixtureID", "?") + ";";
    return ids;
}

std::string patchWith(const std::string& fixtureID, const std::string& source) {
    return json{{"fixtures", json::array({{{"fixtureID", fixtureID}, {"name", "Spot"}, {"universe", 2}, {"address", 5}}})},
                {"settings", {{"voltage", 230}, {"breakerAmps", 16}}},
                {"sourceName", source}}
        .dump();
}

TEST(PatchProgram, AClientsReplaceIsWrittenAndSurvivesAnImmediateSIGTERM) {
    qvtest::ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    home.writeSettings(qvtest::webSettingsOnPort(port));
    const fs::path folder = home.root() / "data" / "Quorvantis";
    const fs::path file = folder / "Patch" / "patch.json";
    fs::create_directories(file.parent_path());
    // Written by hand, with spaces and without the optional members.
    std::ofstream(file) << "{\n  \"fixtures\": [ {\"fixtureID\": \"101\", \"name\": \"Alt\"} ],\n  \"settings\": {}\n}\n";
    qvtest::seedPairingCode(folder, code);

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(qvtest::servingLine(port)) != std::string::npos; }, 30s))
        << program.output();
    qvtest::PairedProgramClient client(port);
    ASSERT_TRUE(client.pair(code)) << program.output();

    const auto [status, body] = client.post("/api/v2/action/patch.replace", patchWith("201", "erste.xml"));
    ASSERT_EQ(status, 200) << body;
    ASSERT_TRUE(qvtest::waitFor([&] { return fixtureIDsIn(file) == std::optional<std::string>("201;"); }, 10s))
        << bytesOf(file);
    const std::string written = bytesOf(file);
    EXPECT_EQ(written.find('\n'), std::string::npos) << "compact: " << written;
    EXPECT_EQ(written.find(": "), std::string::npos) << written;
    const auto doc = json::parse(written);
    EXPECT_EQ(doc["sourceName"], "erste.xml");
    EXPECT_EQ(doc["distros"], json::array());
    EXPECT_EQ(doc["fixtures"][0]["universe"], 2);
    EXPECT_EQ(doc["fixtures"][0]["highlight"], json::array());

    const auto [badStatus, badBody] = client.post("/api/v2/action/patch.replace", R"({"fixtures":[]})");
    EXPECT_EQ(badStatus, 400) << badBody;

    // Answered, then ended before the save delay has passed: the change is written at the end.
    const auto [lastStatus, lastBody] = client.post("/api/v2/action/patch.replace", patchWith("301", "zweite.xml"));
    ASSERT_EQ(lastStatus, 200) << lastBody;
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    EXPECT_EQ(fixtureIDsIn(file), std::optional<std::string>("301;")) << bytesOf(file);
    EXPECT_EQ(json::parse(bytesOf(file))["sourceName"], "zweite.xml");
}

}  // namespace
