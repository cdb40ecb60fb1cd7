// The headless program as a server with simulated power boards, seen by a paired client: the
// mirrored part "tovrelindax" gives a client's board store the server's boards in the server's
// order, each board's history is fetched once with "tovrelindax.history", and a history asked for
// a board the server does not know fails with "Verteiler auf dem Server unbekannt".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"
#include "Quorvantis/powerboards/TovrelindaxMirror.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"
#include "support/BoardSimulatorRun.h"
#include "support/LoopbackServer.h"
#include "support/PairedProgramClient.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Sim = qv::TovrelindaxSimulator;

const std::string code = "562301";

TEST(BoardClientProgram, AClientMirrorsTheServersBoardsAndFetchesEachHistoryOnce) {
    Sim sim;
    if (const auto reason = qvtest::runBoardSimulator(sim); !reason.empty()) GTEST_SKIP() << reason;
    qvtest::ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    auto settings = qvtest::webSettingsOnPort(port);
    settings["network.v1"] = {{"autoStart", true}};
    settings["debug.tovrelindaxLoopback"] = true;
    home.writeSettings(settings);
    qvtest::seedPairingCode(home.root() / "data" / "Quorvantis", code);
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(qvtest::servingLine(port)) != std::string::npos; }, 30s))
        << program.output();
    qvtest::PairedProgramClient client(port);
    ASSERT_TRUE(client.pair(code)) << program.output();

    // The server's part once every board has answered; then again after further poll rounds, so
    // that the server holds history from before the client's first sample.
    std::string part;
    const auto fetchPart = [&] {
        const auto [status, body] = client.get("/api/v2/state?parts=tovrelindax:-");
        if (status != 200) return false;
        for (const auto& p : qv::RemoteFrames::decode(body))
            if (p.name == "tovrelindax" && p.data) part = *p.data;
        const auto state = nlohmann::json::parse(part, nullptr, false);
        if (state.is_discarded() || state["racks"].size() != Sim::presets().size()) return false;
        for (const auto& rack : state["racks"])
            if (!rack.contains("data")) return false;
        return true;
    };
    ASSERT_TRUE(qvtest::waitFor(fetchPart, 30s)) << part;
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(fetchPart()) << part;

    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    qvtest::ClientModeGuard clientMode(true);
    auto& store = qv::TovrelindaxStore::shared();
    std::map<std::string, int> asked;
    int answered = 0;
    auto mirror = std::make_shared<qv::TovrelindaxMirror>(
        store, [&](const std::string& action, const std::string& payload, qv::TovrelindaxMirror::Reply reply) {
            EXPECT_EQ(action, "tovrelindax.history");
            asked[nlohmann::json::parse(payload).value("mac", "")]++;
            const auto [status, body] = client.post("/api/v2/action/" + action, payload);
            ++answered;
            if (status == 200) reply(body, nullptr);
            else reply(std::nullopt, std::make_exception_ptr(std::runtime_error(body)));
        });
    mirror->applyRemote(part);
    ASSERT_TRUE(qvtest::waitFor([&] {
        loop.runFor(std::chrono::milliseconds(50));
        return answered == static_cast<int>(Sim::presets().size());
    }, 20s));
    loop.runFor(std::chrono::milliseconds(200));
    // The same boards in the server's order, each with the server's history in front of its own.
    const auto server = nlohmann::json::parse(part);
    ASSERT_EQ(store.racks.size(), server["racks"].size());
    for (std::size_t i = 0; i < store.racks.size(); ++i) {
        const auto& state = store.racks[i];
        EXPECT_EQ(state.rack.mac, server["racks"][i]["rack"]["mac"]);
        EXPECT_TRUE(state.data.has_value());
        EXPECT_GE(state.inputHistory.size(), 2u) << state.rack.mac;
        EXPECT_EQ(asked[state.rack.mac], 1) << state.rack.mac;
    }
    // A later part fetches no history again.
    mirror->applyRemote(part);
    loop.runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(answered, static_cast<int>(Sim::presets().size()));

    const auto [status, body] = client.post("/api/v2/action/tovrelindax.history", R"({"mac":"000000000000"})");
    EXPECT_EQ(status, 500);
    EXPECT_NE(body.find("Verteiler auf dem Server unbekannt"), std::string::npos) << body;
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    sim.stop();
}

}  // namespace
