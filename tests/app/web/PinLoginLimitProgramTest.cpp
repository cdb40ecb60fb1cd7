// The PIN login's limits of the real program as a test server, over its socket: a changing
// "X-Forwarded-For" from the loopback address (no proxy configured) does not make a new caller, a
// caller that failed five times is refused even the right PIN, and when the failures of many
// addresses reach the ceiling, those that failed wait while a new address logs in with the PIN.
#include "TestServerProgram.h"

#include "Quorvantis/web/WebPin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qvtest {
namespace {

TEST(PinLoginLimitProgram, LockOutPerCallerAndTheRightPinFromANewAddress) {
    const auto stored = qv::WebPin::storedForm("2468");
    ASSERT_TRUE(stored);
    TestServerProgram server(TestServerProgram::webSettings({{"pin", *stored}, {"enabled", true}}));
    ASSERT_TRUE(server.started()) << server.output();
    const std::string wrongPin = R"({"pin":"1111"})", rightPin = R"({"pin":"2468"})";

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server.post("/api/login", wrongPin, "X-Forwarded-For: 10.9.0." + std::to_string(i) + "\r\n").status, 401) << i;
    const auto blocked = server.post("/api/login", rightPin, "X-Forwarded-For: 10.9.0.99\r\n");
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.body, R"({"error":"Zu viele Versuche – eine Minute warten"})");

    // Five more addresses bring the failures of everyone to thirty within the minute.
    const std::vector<std::string> others = {"127.0.1.1", "127.0.1.2", "127.0.1.3", "127.0.1.4", "127.0.1.5"};
    for (const auto& source : others)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(server.post("/api/login", wrongPin, {}, source.c_str()).status, 401) << source << " " << i;
    EXPECT_EQ(server.post("/api/login", rightPin, {}, "127.0.1.1").status, 429);

    const auto fresh = server.post("/api/login", rightPin, {}, "127.0.0.9");
    EXPECT_EQ(fresh.status, 200) << fresh.body;
    EXPECT_EQ(fresh.header("set-cookie").rfind("qv_session=", 0), 0u);
}

}  // namespace
}  // namespace qvtest
