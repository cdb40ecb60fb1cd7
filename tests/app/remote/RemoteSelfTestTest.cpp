// The pieces of the client/server self-test that its own run cannot prove wrong: the transfer
// mirror's decoding rules and the request builder's query reading.
#include <gtest/gtest.h>
#include <optional>

#include "Quorvantis/base/ClientMode.h"
#include "app/remote/RemoteServerTestSupport.h"

#include "Quorvantis/selftests/RemoteSelfTest.h"
#include "support/ProgramProcess.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

TEST(RemoteSelfTestDummy, TakesTheValueOrMinusOneAndKeepsItOnBadBytes) {
    RemoteSelfTest::Dummy dummy;
    dummy.value = 7;
    EXPECT_EQ(dummy.remoteSnapshot(), R"({"value":7})");
    struct Case {
        const char* bytes;
        bool fails;
        std::int64_t value;
    };
    const Case cases[] = {
        {R"({"value":3})", false, 3},
        {R"({"andere":3})", false, -1},
        {"kein JSON", true, -1},
        {R"({"value":"drei"})", true, -1},
        {"[1]", true, -1},
        {R"({"value":5,"x":1})", false, 5},
    };
    for (const auto& c : cases) {
        if (c.fails) EXPECT_ANY_THROW(dummy.applyRemote(c.bytes)) << c.bytes;
        else EXPECT_NO_THROW(dummy.applyRemote(c.bytes)) << c.bytes;
        EXPECT_EQ(dummy.value, c.value) << c.bytes;
    }
}

TEST(RemoteSelfTestRequest, SplitsThePathAndReadsTheQueryLikeTheWebServer) {
    const auto request = RemoteSelfTest::request("GET", "/api/v2/state?parts=a%3A-&leer=&=x&parts=b%3A-&roh=100%", {{"host", "pi"}}, "{}");
    EXPECT_EQ(request.path, "/api/v2/state");
    EXPECT_EQ(request.query, (std::map<std::string, std::string>{{"parts", "b:-"}, {"roh", "100%"}}))
        << "a later item replaces an earlier one; empty names or values are left out; an undecodable value stays raw";
    EXPECT_EQ(request.remoteIP, "127.0.0.1");
    EXPECT_EQ(request.headers.at("host"), "pi");
    EXPECT_EQ(std::string(request.body.begin(), request.body.end()), "{}");
    EXPECT_TRUE(request.localIP.empty() && request.target.empty());
}

class RemoteSelfTestRun : public qvtest::RemoteServerFixture {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced by the test, let go with the fixture
    ~RemoteSelfTestRun() override { clientMode.reset(); }
};

TEST_F(RemoteSelfTestRun, InClientModeTheModeCheckFailsTheOthersRunOnAndTheVerdictIsFehler) {
    clientMode.emplace(true);
    testing::internal::CaptureStdout();
    const bool passed = RemoteSelfTest::run();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(passed);
    EXPECT_NE(output.find("\nFEHL Client-Modus beim Test aus\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nOK   Client-Modus: Port-Live-Kurve"), std::string::npos) << "the later checks still run\n" << output;
    EXPECT_TRUE(output.ends_with("\nClient-Modus: FEHLER\n")) << output;
}

TEST(RemoteSelfTestProgram, RunsTheConsoleMirrorChecksBetweenTheHostCheckAndThePortCurve) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="}, {"--selftest-remote"});
    const auto status = program.terminate(0, std::chrono::seconds(60));
    const auto output = program.output();
    EXPECT_EQ(status, std::optional<int>(0)) << output;
    const auto host = output.find("OK   Host: ");
    const auto curve = output.find("OK   Client-Modus: Port-Live-Kurve");
    const auto mirror = output.find("\nOK   MA-Protokoll: Zeilen fortlaufend nummeriert, ab Nummer abrufbar\n"
                                    "OK   MA-Protokoll: Client hängt nur neue Zeilen an\n"
                                    "OK   MA-Protokoll: Leeren beginnt im Client von vorn\n"
                                    "OK   MA-Spiegel: gleiche Prüfsumme bei gleichem Zustand\n"
                                    "OK   MA-Spiegel: Zeilenart ohne Namen übertragen\n");
    ASSERT_NE(mirror, std::string::npos) << output;
    EXPECT_LT(host, mirror) << output;
    EXPECT_LT(mirror, curve) << output;
    EXPECT_NE(curve, std::string::npos) << output;
    EXPECT_TRUE(output.ends_with("\nClient-Modus: ALLES OK\n")) << output;
}

}  // namespace
}  // namespace qv
