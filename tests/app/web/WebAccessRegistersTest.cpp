// The login throttles, the PIN sessions and their storage, the acknowledgement throttle and the
// memory of refused bearer tokens, in virtual time.
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebAccessRegisters.h"
#include "core/http/HTTPRequest.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using namespace std::chrono_literals;

class WebRegisters : public ::testing::Test {
protected:
    // One login from `ip`; the token when the PIN matched.
    std::optional<std::string> login(const std::string& ip, bool matched) {
        const auto attempt = registers.beginLogin(ip);
        if (!attempt) return std::nullopt;
        return registers.finishLogin(*attempt, matched);
    }

    FakeClock fake;
    ScopedClock useFake{fake};
    WebAccessRegisters registers;
};

TEST_F(WebRegisters, FiveFailuresLockTheCallerOutAndEachFurtherFailureDoublesTheLock) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(registers.tooManyAttempts("10.0.0.5"));
        EXPECT_FALSE(login("10.0.0.5", false));
        fake.advance(1s);
    }
    EXPECT_FALSE(registers.beginLogin("10.0.0.5"));  // refused without counting, even the right PIN
    EXPECT_FALSE(registers.tooManyAttempts("10.0.0.6"));
    // The lock runs from the fifth failure; setting the system clock forward does not lift it.
    EXPECT_EQ(registers.retryAfter("10.0.0.5"), 59.0);
    fake.setNow(fake.now() + 1h);
    EXPECT_TRUE(registers.tooManyAttempts("10.0.0.5"));
    fake.advance(59s);
    EXPECT_FALSE(registers.tooManyAttempts("10.0.0.5"));

    // After a lock-out every failure locks again, twice as long as the last time, up to a day.
    const struct {
        double lock;
    } escalation[] = {{120}, {240}, {480}, {960}, {1920}, {3840}, {7680}, {15360}, {30720}, {61440}, {86400}, {86400}};
    for (const auto& step : escalation) {
        SCOPED_TRACE(step.lock);
        EXPECT_FALSE(login("10.0.0.5", false));
        EXPECT_EQ(registers.retryAfter("10.0.0.5"), step.lock);
        fake.advance(fromSeconds(step.lock - 1));
        EXPECT_FALSE(registers.beginLogin("10.0.0.5"));
        fake.advance(1s);
        EXPECT_FALSE(registers.tooManyAttempts("10.0.0.5"));
    }
    EXPECT_TRUE(login("10.0.0.5", true));
    // The right PIN forgets the failures: five more before the next lock-out.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(login("10.0.0.5", false));
    EXPECT_FALSE(registers.tooManyAttempts("10.0.0.5"));
}

TEST_F(WebRegisters, ALockedOutCallerIsForgottenADayAfterItsLastLock) {
    for (int i = 0; i < 5; ++i) login("10.0.0.5", false);
    fake.advance(60s);
    EXPECT_FALSE(login("10.0.0.5", false));
    EXPECT_EQ(registers.retryAfter("10.0.0.5"), 120.0);
    fake.advance(120s + 24h - 1s);
    EXPECT_FALSE(login("10.0.0.5", false));  // still remembered: locks again, for four minutes
    EXPECT_EQ(registers.retryAfter("10.0.0.5"), 240.0);
    fake.advance(240s + 24h);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(login("10.0.0.5", false));
    EXPECT_FALSE(registers.tooManyAttempts("10.0.0.5"));  // a fresh allowance of five
}

TEST_F(WebRegisters, FailuresOfEveryoneNeverLockOutACallerThatHasNotFailed) {
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(login("10.0.1." + std::to_string(i), false));
    // Who has failed waits until the flood is a minute old ...
    EXPECT_TRUE(registers.tooManyAttempts("10.0.1.3"));
    EXPECT_EQ(registers.retryAfter("10.0.1.3"), 60.0);
    EXPECT_FALSE(registers.beginLogin("10.0.1.3"));
    // ... a new address still logs in with the right PIN, and gets one wrong try.
    EXPECT_FALSE(registers.tooManyAttempts("10.9.9.9"));
    EXPECT_TRUE(login("10.9.9.9", true));
    EXPECT_FALSE(login("10.9.9.8", false));
    EXPECT_TRUE(registers.tooManyAttempts("10.9.9.8"));
    fake.advance(60s);
    EXPECT_FALSE(registers.tooManyAttempts("10.0.1.3"));
    EXPECT_TRUE(login("10.0.1.3", true));
}

TEST_F(WebRegisters, RememberedCallersStayFewAndLockedOnesAreKeptLongest) {
    for (int i = 0; i < 5; ++i) login("10.0.0.5", false);
    for (int i = 0; i < 3000; ++i) login("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), false);
    EXPECT_EQ(registers.rememberedCallers(), WebAccessRegisters::maxCallers);
    EXPECT_TRUE(registers.tooManyAttempts("10.0.0.5"));
    EXPECT_EQ(registers.retryAfter("10.0.0.5"), 60.0);
}

TEST_F(WebRegisters, AnAttemptUnderWayCountsAsAFailureUntilItMatched) {
    // Parallel guesses cannot slip past the limit while their PINs are still being compared.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(registers.beginLogin("10.0.0.5"));
    EXPECT_FALSE(registers.beginLogin("10.0.0.5"));

    WebAccessRegisters fresh;
    const auto attempt = fresh.beginLogin("10.0.0.7");
    ASSERT_TRUE(attempt);
    EXPECT_TRUE(fresh.finishLogin(*attempt, true));
    for (int i = 0; i < 4; ++i) fresh.beginLogin("10.0.0.7");
    EXPECT_FALSE(fresh.tooManyAttempts("10.0.0.7"));  // the successful one was taken back
}

TEST_F(WebRegisters, SessionLastsThirtyDaysFromItsLoginHoweverOftenUsed) {
    const auto token = login("10.0.0.5", true);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(registers.sessionValid(*token));
    EXPECT_FALSE(registers.sessionValid(token->substr(1)));
    EXPECT_FALSE(registers.sessionValid(*token + "0"));
    fake.advance(29 * 24h + 23h);
    EXPECT_TRUE(registers.sessionValid(*token));
    fake.advance(1h);
    EXPECT_FALSE(registers.sessionValid(*token));
}

TEST_F(WebRegisters, TheFiftyFirstLoginDropsTheOldestSession) {
    const auto oldest = login("10.0.0.5", true);
    std::optional<std::string> second;
    for (int i = 1; i < 50; ++i) {
        fake.advance(1s);
        const auto token = login("10.0.0.5", true);
        if (i == 1) second = token;
    }
    EXPECT_EQ(registers.sessionCount(), 50u);
    fake.advance(1s);
    ASSERT_TRUE(login("10.0.0.5", true));
    EXPECT_EQ(registers.sessionCount(), 50u);
    EXPECT_FALSE(registers.sessionValid(*oldest));
    EXPECT_TRUE(registers.sessionValid(*second));
}

TEST_F(WebRegisters, LogoutEndsExactlyThatSession) {
    const auto mine = login("10.0.0.5", true);
    const auto other = login("10.0.0.6", true);
    EXPECT_TRUE(registers.endSession(*mine));
    EXPECT_FALSE(registers.sessionValid(*mine));
    EXPECT_TRUE(registers.sessionValid(*other));
    EXPECT_FALSE(registers.endSession(*mine));
}

TEST_F(WebRegisters, StoredSessionsKeepHashesAndLoginTimesOnly) {
    const auto token = login("10.0.0.5", true);
    const auto stored = registers.sessionsJSON();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin().key(), WebAccess::tokenHash(*token));
    EXPECT_DOUBLE_EQ(stored.begin().value().get<double>(), toUnixSeconds(fake.now()));

    WebAccessRegisters reloaded;
    reloaded.loadSessions(stored);
    EXPECT_TRUE(reloaded.sessionValid(*token));

    auto withOld = stored;
    withOld["alt"] = toUnixSeconds(fake.now()) - WebAccessRegisters::sessionLifetime;
    reloaded.loadSessions(withOld);
    EXPECT_EQ(reloaded.sessionCount(), 1u);

    withOld["kaputt"] = "kein Datum";  // not a dictionary of numbers: nothing is taken
    reloaded.loadSessions(withOld);
    EXPECT_EQ(reloaded.sessionCount(), 0u);
}

TEST_F(WebRegisters, TheThirtyFirstAcknowledgementWithinAMinuteIsRefusedWhileTheyKeepComing) {
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(registers.tooManyAcks("10.0.0.5"));
    EXPECT_TRUE(registers.tooManyAcks("10.0.0.5"));
    EXPECT_FALSE(registers.tooManyAcks("10.0.0.6"));
    fake.advance(59s);
    EXPECT_TRUE(registers.tooManyAcks("10.0.0.5"));  // refused ones count too
    fake.advance(61s);
    EXPECT_FALSE(registers.tooManyAcks("10.0.0.5"));
}

TEST_F(WebRegisters, FiveRefusedBearerTokensOfOnePeerRefuseEvenAValidOne) {
    const auto request = [](const std::string& peer, const std::string& token) {
        HTTPRequest r;
        r.remoteIP = peer;
        r.headers["authorization"] = "Bearer " + token;
        return r;
    };
    const auto valid = [](const HTTPRequest& r) { return r.headers.at("authorization") == "Bearer gut"; };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(registers.bearerAuthed(request("10.0.0.5", "x"), valid));  // counts once
    EXPECT_TRUE(registers.bearerAuthed(request("10.0.0.5", "gut"), valid));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(registers.bearerAuthed(request("10.0.0.5", "y" + std::to_string(i)), valid));
    EXPECT_FALSE(registers.bearerAuthed(request("10.0.0.5", "gut"), valid));
    EXPECT_TRUE(registers.bearerAuthed(request("10.0.0.6", "gut"), valid));
    fake.advance(60s);
    EXPECT_TRUE(registers.bearerAuthed(request("10.0.0.5", "gut"), valid));
}

}  // namespace
}  // namespace qv
