// A paired client's time sets the system clock only on a real server whose owner allowed it.
#include "Quorvantis/remote/TrustServices.h"
#include "app/remote/RemoteProgramClient.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <linux/capability.h>
#include <sys/prctl.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using ClockSetting = TrustServices::ClockSetting;

TEST(ClientClockGate, ClientTimeIsTakenOnlyOnARealServerWithTheSettingOn) {
    const std::string off = "Übernahme der Uhr von Clients ist ausgeschaltet (Einstellung „clock.fromClients“)";
    const std::string never = "Testserver und Tests stellen die Uhr nie";
    struct Case {
        ClockSetting setting;
        std::optional<nlohmann::json> stored;
        bool taken;
        std::string reason;
    } cases[] = {
        {ClockSetting::whenAllowed, std::nullopt, false, off},  // off unless the owner switches it on
        {ClockSetting::whenAllowed, false, false, off},
        {ClockSetting::whenAllowed, true, true, ""},
        {ClockSetting::never, true, false, never},
        {ClockSetting::never, std::nullopt, false, never},
    };
    auto& defaults = UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "kein Wert");
        if (c.stored) defaults.set(TrustServices::clockFromClientsKey, *c.stored);
        else defaults.remove(TrustServices::clockFromClientsKey);
        TrustServices trust(c.setting);
        auto& source = trust.timeSource();
        std::vector<Clock::WallTime> applied;
        std::vector<std::string> lines;
        source.isSynchronized = [] { return false; };
        source.apply = [&](Clock::WallTime t) {
            applied.push_back(t);
            return true;
        };
        source.log = [&](const std::string& line) { lines.push_back(line); };
        const auto wanted = clock().now() + 48h;
        const auto change = source.fromClient(wanted, "Pult");
        EXPECT_EQ(change.has_value(), c.taken);
        EXPECT_EQ(applied.size(), c.taken ? 1u : 0u);
        ASSERT_EQ(lines.size(), 1u) << "a change and a refusal are both logged";
        if (c.taken) EXPECT_EQ(lines[0].rfind("Uhr gestellt: ", 0), 0u) << lines[0];
        else EXPECT_EQ(lines[0], "Uhr nicht gestellt (gekoppelter Client, Pult): " + QVTimeSource::isoText(wanted) + " – " + c.reason);
    }
    defaults.remove(TrustServices::clockFromClientsKey);
}

// Without CAP_SYS_TIME in what this process starts, a failing gate could not move the machine's
// clock either; it would show as a refusal for want of the right instead of the gate's reason.
void dropClockRightForChildren() {
    ::prctl(PR_CAPBSET_DROP, CAP_SYS_TIME, 0, 0, 0);
}

TEST(ClientClockProgram, TestServerNeverTakesAClientsTimeEvenWithTheSettingOn) {
    dropClockRightForChildren();
    qvtest::TestServerProgram server(nlohmann::json{{TrustServices::clockFromClientsKey, true}});
    ASSERT_TRUE(server.started()) << server.output();
    qvtest::SmallClient client(server);
    ASSERT_TRUE(client.pair(qvtest::waitForCode(server))) << server.output();
    // The client cannot open the gate itself: the setting belongs to the server's owner.
    const auto opened = client.send("PUT", "/api/v2/config/clock.fromClients", "{\"value\":true}", "application/json");
    EXPECT_EQ(opened.status, 403) << opened.body;

    const auto challenge = nlohmann::json::parse(server.get("/api/v2/time").body, nullptr, false);
    ASSERT_TRUE(challenge.contains("challenge")) << challenge;
    const auto before = std::chrono::system_clock::now();
    const double offset = 3 * 86'400;  // three days ahead: far beyond the 120 s a clock may differ
    const auto answer = client.send("POST", "/api/v2/time", "{}", "application/json", offset,
                                    challenge["challenge"].get<std::string>());
    const auto reply = nlohmann::json::parse(answer.body, nullptr, false);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["adjusted"], false);
    const double serverTime = reply["serverTime"].get<double>();
    EXPECT_LT(std::fabs(serverTime - toUnixSeconds(before)), 3600) << "the server's clock stayed where it was";
    EXPECT_LT(std::chrono::system_clock::now() - before, 1h);
    EXPECT_TRUE(qvtest::waitFor(
        [&] { return server.output().find("Uhr nicht gestellt (gekoppelter Client, Testpult, 127.0.0.1): ") != std::string::npos; },
        10s))
        << server.output();
    EXPECT_NE(server.output().find(" – Testserver und Tests stellen die Uhr nie"), std::string::npos) << server.output();
    EXPECT_EQ(server.output().find("Uhr gestellt:"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace qv
