// The real program as a client: its client-start self-test, and its poll loop against a loopback
// peer that answers like a server paired by address.
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/RemoteFrames.h"
#include "platform/Keychain.h"
#include "app/remote/LoopbackPeer.h"
#include "support/ProgramProcess.h"

namespace {

using namespace std::chrono_literals;
using qvtest::PeerAnswer;
using qvtest::PeerRequest;

TEST(ClientProgram, ClientStartSelfTestPassesInParentAndChild) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"},
                                   {"--selftest-clientstart"});
    ASSERT_TRUE(qvtest::waitFor([&] { return !program.running(); }, 120s)) << program.output();
    const std::string out = program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 1s), 0) << out;
    for (const char* line : {"OK   Client-Modus aktiv (nur über die Argument-Domäne)",
                             "OK   eigene Rechner-Konfiguration vorhanden (2 Geräte, 1 Verteiler-Zuordnung)",
                             "OK   Netzwerk: startet leer statt mit der Rechner-Konfiguration",
                             "OK   Tovrelindax: Verteiler-Zuordnung leer",
                             "OK   Netzwerk-Zustand: Grundeinstellungen statt der Datei des Rechners",
                             "OK   noch kein Abgleich mit dem Server",
                             "OK   nichts an den Server vor dem ersten Abgleich",
                             "OK   Gegenprobe: Sendeversuch wird erkannt", "ALLES OK"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("FEHL "), std::string::npos) << out;
    // The child's settings never reach the parent's home.
    EXPECT_EQ(home.readSettings().value_or(nlohmann::json::object()).count("network.v1"), 0u);
}

TEST(ClientProgram, PollsItsServerWithTheStoredToken) {
    const std::string token(64, 'k');
    qvtest::LoopbackPeer peer([&](const PeerRequest& r) -> PeerAnswer {
        if (r.path() == "/api/v2/identity") return {404, R"({"error":"nicht gefunden"})"};  // an older server
        if (r.header("authorization") != "Bearer " + token) return {401, R"({"error":"Nicht gekoppelt"})"};
        if (r.path() == "/api/v2/hello") return {200, R"({"name":"Testserver","mirrors":""})"};
        if (r.path() == "/api/v2/state") return {200, qv::RemoteFrames::encode({}), "application/octet-stream"};
        return {404, "{}"};
    });
    qvtest::ProgramHome home;
    home.writeSettings({{"client.active", true}, {"server.address", "127.0.0.1:" + std::to_string(peer.port())}});
    // The pairing of an older version: a bare token under "host:port" in the program's keychain.
    ::setenv("QUORVANTIS_KEYCHAIN_DIR", (home.root() / "keychain").c_str(), 1);
    qv::Keychain::setText("quorvantis.client-token", "127.0.0.1:" + std::to_string(peer.port()), token);
    ::unsetenv("QUORVANTIS_KEYCHAIN_DIR");

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const bool polled = qvtest::waitFor([&] { return !peer.requestsTo("/api/v2/state").empty(); }, 30s);
    EXPECT_EQ(program.terminate(SIGTERM, 10s), 0) << program.output();
    ASSERT_TRUE(polled) << program.output();
    const auto requests = peer.requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].path(), "/api/v2/identity") << "the identity is asked before any token is sent";
    EXPECT_EQ(requests[0].header("authorization"), "");
    EXPECT_EQ(requests[1].path(), "/api/v2/hello");
    const auto state = peer.requestsTo("/api/v2/state").at(0);
    EXPECT_EQ(state.header("authorization"), "Bearer " + token);
    EXPECT_EQ(state.target.rfind("/api/v2/state?parts=", 0), 0u);
}

}  // namespace
