#include "core/admin/AdminLoginGuard.h"
#include "core/admin/AdminSessions.h"

#include <gtest/gtest.h>

using namespace qv;
using Pool = AdminLoginGuard::Pool;

TEST(AdminLoginGuard, FiveFailuresLockOneAddressForFiveMinutes) {
    AdminLoginGuard guard(false);
    double now = 1000;
    for (int i = 0; i < 5; ++i) guard.failed("10.0.0.7", now += 10, Pool::remote);
    EXPECT_EQ(guard.blocked("10.0.0.7", now, Pool::remote), 300.0);
    EXPECT_FALSE(guard.blocked("10.0.0.8", now, Pool::remote));
    EXPECT_EQ(guard.blocked("10.0.0.7", now + 299, Pool::remote), 1.0);
    EXPECT_FALSE(guard.blocked("10.0.0.7", now + 300, Pool::remote));

    // Four failures, a pause of ten minutes, one more: no lock.
    for (int i = 0; i < 4; ++i) guard.failed("10.0.0.9", now + i, Pool::remote);
    guard.failed("10.0.0.9", now + 3 + 600, Pool::remote);
    EXPECT_FALSE(guard.blocked("10.0.0.9", now + 604, Pool::remote));
}

TEST(AdminLoginGuard, ThirtyRemoteFailuresBrakeEveryRemoteCaller) {
    AdminLoginGuard guard(false);
    for (int i = 0; i < 30; ++i) guard.failed("192.0.2." + std::to_string(i), 100 + i, Pool::remote);
    EXPECT_EQ(guard.blocked("198.51.100.1", 129, Pool::remote), 31.0);  // oldest at 100, + 60
    EXPECT_EQ(guard.blocked("198.51.100.1", 159.5, Pool::remote), 1.0);  // at least one second
    EXPECT_FALSE(guard.blocked("10.42.0.5", 129, Pool::wlan));
    EXPECT_FALSE(guard.blocked("127.0.0.1", 129, Pool::device));
    EXPECT_FALSE(guard.blocked("198.51.100.1", 160, Pool::remote));
}

TEST(AdminLoginGuard, AccountLockEscalatesPerPoolAndEndsOnSuccess) {
    AdminLoginGuard guard(true);
    double now = 5000;
    const std::vector<double> locks = {30, 60, 120, 240, 480, 900, 900};
    for (int i = 0; i < 4; ++i) guard.failed("203.0.113." + std::to_string(i), now, Pool::remote);
    EXPECT_FALSE(guard.blocked("203.0.113.99", now, Pool::remote));
    for (std::size_t i = 0; i < locks.size(); ++i) {
        // A fresh address each time, so only the account lock speaks.
        guard.failed("198.18.0." + std::to_string(i), now, Pool::remote);
        EXPECT_EQ(guard.blocked("198.18.1.1", now, Pool::remote), locks[i]) << "failure " << i + 5;
        EXPECT_FALSE(guard.blocked("10.42.0.20", now, Pool::wlan));
        now += locks[i];
    }
    for (int i = 0; i < 10; ++i) guard.failed("127.0.0.1", now, Pool::device);  // never locks the account
    EXPECT_FALSE(guard.blocked("10.42.0.20", now, Pool::wlan));

    guard.failed("198.18.2.1", now, Pool::remote);
    EXPECT_TRUE(guard.blocked("198.18.1.1", now, Pool::remote));
    guard.succeeded("198.18.1.1");
    EXPECT_FALSE(guard.blocked("198.18.1.1", now, Pool::remote));

    // After an hour without failures the count starts again.
    AdminLoginGuard later(true);
    for (int i = 0; i < 4; ++i) later.failed("198.18.3." + std::to_string(i), 0, Pool::remote);
    later.failed("198.18.3.9", 3601, Pool::remote);
    EXPECT_FALSE(later.blocked("198.18.1.1", 3601, Pool::remote));
}

TEST(AdminLoginGuard, FloodOfAddressesForgetsTheOldestOnly) {
    AdminLoginGuard guard(false);
    auto flood = [&](int from, int count, double at) {
        for (int i = from; i < from + count; ++i) guard.failed("fd00::" + std::to_string(i), at, Pool::wlan);
    };
    flood(0, 2100, 10);
    for (int i = 0; i < 4; ++i) guard.failed("10.9.9.9", 40, Pool::wlan);
    flood(5000, 100, 41);  // pushes the book past its bound again
    EXPECT_LE(guard.addressCount(), AdminLoginGuard::maxAddresses + 1);
    // A recent caller keeps its count through the flood: the fifth failure locks it.
    guard.failed("10.9.9.9", 42, Pool::wlan);
    EXPECT_EQ(guard.blocked("10.9.9.9", 42, Pool::wlan), 300.0);
}

TEST(AdminLoginGuard, WaitTexts) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.3, "1 s"}, {30, "30 s"}, {119.2, "120 s"}, {120, "2 min"}, {300, "5 min"}, {900, "15 min"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(AdminLoginGuard::waitText(seconds), text) << seconds;
}

TEST(AdminLocalPath, ClassifiesTheWayToTheDevice) {
    const std::map<std::string, std::string> none;
    using Kind = AdminLocalPath::Kind;
    struct Case {
        std::string remote, local, host;
        std::optional<Kind> kind;
    };
    const std::vector<Case> cases = {
        {"169.254.12.7", "169.254.255.1", "", Kind::cable},
        {"::ffff:169.254.12.7", "169.254.255.1", "", Kind::cable},
        {"10.42.0.23", "10.42.0.1", "", Kind::wlan},
        {"10.42.0.1", "10.42.0.1", "", std::nullopt},
        {"10.42.1.5", "10.42.0.1", "", std::nullopt},
        {"192.168.1.20", "192.168.1.2", "", std::nullopt},
        {"127.0.0.1", "127.0.0.1", "localhost:8480", Kind::device},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1:8480", Kind::device},
        {"::1", "::1", "[::1]:8480", Kind::device},
        {"127.0.0.1", "127.0.0.1", "buehne.tail1234.ts.net", std::nullopt},
        {"127.0.0.1", "127.0.0.1", "192.168.1.2:8480", std::nullopt},
        {"127.0.0.1", "192.168.1.2", "localhost", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AdminLocalPath::kind(c.remote, c.local, c.host, none), c.kind) << c.remote;
    for (const char* header : {"x-forwarded-for", "via", "tailscale-user-login", "forwarded"})
        EXPECT_FALSE(AdminLocalPath::kind("127.0.0.1", "127.0.0.1", "localhost", {{header, "x"}})) << header;

    for (const char* bad : {"01.2.3.4", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..3.4", "1234.1.1.1", ""})
        EXPECT_FALSE(AdminLocalPath::ipv4(bad)) << bad;
    EXPECT_EQ(AdminLocalPath::ipv4("0.0.0.0"), 0u);
    EXPECT_EQ(AdminLocalPath::ipv4("10.42.0.1"), 0x0a2a0001u);
}

TEST(AdminSessions, LimitsBindingAndEviction) {
    AdminSessions sessions;
    const auto token = sessions.create("g1", false, "10.42.0.5", 0);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(sessions.lookup(token, "g1", 1799, "10.42.0.5", false));
    EXPECT_FALSE(sessions.lookup(token, "g2", 10, "10.42.0.5", true));   // other generation: refused, kept
    EXPECT_FALSE(sessions.lookup(token, "g1", 10, "10.42.0.6", true));   // other address: refused, kept
    EXPECT_FALSE(sessions.lookup(token.substr(1), "g1", 10, std::nullopt, true));
    EXPECT_FALSE(sessions.lookup(token.substr(1) + "x", "g1", 10, std::nullopt, true));
    EXPECT_FALSE(sessions.lookup(token, "g1", 1800, "10.42.0.5", false));  // idle limit
    EXPECT_EQ(sessions.count(), 0u);

    // Used every 1000 s, a session still ends 12 h after login.
    const auto busy = sessions.create("g1", false, "ip", 0);
    double now = 0;
    while (now + 1000 < 43200) ASSERT_TRUE(sessions.lookup(busy, "g1", now += 1000, "ip", true));
    EXPECT_FALSE(sessions.lookup(busy, "g1", 43200, "ip", true));

    // The 21st session evicts the least recently used.
    AdminSessions full;
    std::vector<std::string> tokens;
    for (int i = 0; i < 20; ++i) tokens.push_back(full.create("g", false, "ip", i));
    full.lookup(tokens[0], "g", 50, "ip", true);
    const auto extra = full.create("g", false, "ip", 60);
    EXPECT_EQ(full.count(), 20u);
    EXPECT_TRUE(full.lookup(tokens[0], "g", 61, "ip", false));
    EXPECT_FALSE(full.lookup(tokens[1], "g", 61, "ip", false));

    full.keepOnly(extra, "g2");
    EXPECT_EQ(full.count(), 1u);
    const auto kept = full.lookup(extra, "g2", 62, "ip", false);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->mustChange);
    full.keepOnly(std::string(64, 'a'), "g3");
    EXPECT_EQ(full.count(), 0u);
}
