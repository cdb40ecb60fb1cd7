// The server's replay guard and clock anchor, damaged on disk, are kept aside and reported at start;
// the server runs on and a damaged replay guard opens no window for replayed requests.
#include "app/remote/RemoteProgramClient.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(DamagedTrustFilesProgram, DamagedNonceStoreIsKeptAsideAndOpensNoReplayWindow) {
    qvtest::TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    qvtest::SmallClient client(server);
    ASSERT_TRUE(client.pair(qvtest::waitForCode(server))) << server.output();
    const std::string nonce = "00112233445566778899aabbccddeeff";
    const auto first = client.send("POST", "/api/v2/action/gibtsnicht", "{}", "application/json", 0, nonce);
    ASSERT_EQ(first.status, 404) << first.body << "\n" << server.output();  // accepted, then no such action

    const fs::path store = fs::path(server.dataFolder()) / "Anfrage-Nonces.txt";
    const std::string garbage("\x01\x02 kaputt\nnoch mehr\n", 20);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << garbage;
    ASSERT_TRUE(server.restart()) << server.output();

    EXPECT_TRUE(qvtest::waitFor(
        [&] {
            return server.output().find("Nonce-Speicher „" + store.string() + "“ nicht lesbar – beiseitegelegt als „" +
                                        store.string() + ".defekt“") != std::string::npos;
        },
        10s))
        << server.output();
    EXPECT_NE(server.output().find("Nonce-Speicher: signierte Anfragen mit Zeit bis "), std::string::npos);
    EXPECT_EQ(qv::readFile(fs::path(store.string() + ".defekt")), garbage);

    // The lost nonce is refused although the store forgot it, and so is a new one signed now.
    const auto replayed = client.send("POST", "/api/v2/action/gibtsnicht", "{}", "application/json", 0, nonce);
    EXPECT_EQ(replayed.status, 403) << replayed.body;
    EXPECT_EQ(nlohmann::json::parse(replayed.body, nullptr, false)["code"], "replay");
    const auto fresh = client.send("POST", "/api/v2/action/gibtsnicht", "{}");
    EXPECT_EQ(nlohmann::json::parse(fresh.body, nullptr, false)["code"], "replay");
    EXPECT_EQ(client.send("GET", "/api/v2/hello", "").status, 200) << "the server runs on";
}

TEST(DamagedTrustFilesProgram, DamagedClockAnchorIsKeptAsideAndReported) {
    const std::string damaged = R"({"hard": "kaputt")";
    qvtest::TestServerProgram server(nlohmann::json::object(), [&](const fs::path& data) {
        std::ofstream(data / "Uhr-Anker.json") << damaged;
    });
    ASSERT_TRUE(server.started()) << server.output();
    const fs::path anchor = fs::path(server.dataFolder()) / "Uhr-Anker.json";
    EXPECT_TRUE(qvtest::waitFor(
        [&] {
            return server.output().find("Uhr-Anker „" + anchor.string() + "“ nicht lesbar – beiseitegelegt als „" +
                                        anchor.string() + ".defekt“") != std::string::npos;
        },
        10s))
        << server.output();
    EXPECT_EQ(qv::readFile(fs::path(anchor.string() + ".defekt")), damaged);
    EXPECT_EQ(server.get("/api/v2/time").status, 200) << "the clock exchange runs on";
}

}  // namespace
