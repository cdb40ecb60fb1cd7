// The evaluation of ping rounds: outages, missing ping replies with traffic, latency, loss and
// jitter over the last minute, mass misses behind one adapter, dropouts and the minute series.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class PingRoundTest : public HealthFixture {
protected:
    std::vector<NetDevice> devices;
    std::map<std::string, DeviceState> states;

    NetDevice device(int n, const std::string& ip, NetDeviceRole role = NetDeviceRole::other) {
        auto d = addDevice(n, "Gerät " + std::to_string(n), ip, role);
        devices.push_back(d);
        return d;
    }

    // One round one second after the last: `ms` holds the reply times of the devices that answer
    // (by address); answering devices are online with a fresh reply.
    void round(const std::map<std::string, double>& ms, const std::set<std::string>& passive = {}) {
        wait(1);
        std::map<std::string, double> replies;
        for (const auto& [ip, value] : ms) replies[ip] = value / 1000.0;
        for (const auto& d : devices) {
            auto& st = states[d.id];
            if (replies.count(d.ip)) {
                st.online = true;
                st.lastPingReply = fake.now();
                st.offlineSince.reset();
            }
        }
        health->observePings(devices, replies, states, passive);
    }

    void goOffline(const NetDevice& d, Clock::WallTime since) {
        states[d.id].online = false;
        states[d.id].offlineSince = since;
    }

    bool open(const std::string& key) const { return health->problem(key) != nullptr; }

    std::optional<std::string> clearedText(const std::string& key) const {
        for (const auto& p : health->resolved())
            if (p.id == key) return p.clearedText;
        return std::nullopt;
    }
};

TEST_F(PingRoundTest, AnOutageOpensAtOnceWithItsStartAndClosesAtTheFirstReply) {
    const auto d = device(1, "10.0.0.1");
    round({{d.ip, 2}});
    const auto since = fake.now() - std::chrono::seconds(3);
    goOffline(d, since);
    round({});
    const NetProblem* off = health->problem("off/" + d.id);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->text, "nicht erreichbar (10.0.0.1)");
    EXPECT_EQ(off->start, since);
    const NetSeverity level = off->severity;
    // The level stays while the outage runs, whatever happens around the device.
    health->observations().showActive[d.id] = fake.now();
    round({});
    EXPECT_EQ(health->problem("off/" + d.id)->severity, level);

    round({{d.ip, 2}});
    EXPECT_FALSE(open("off/" + d.id));
    EXPECT_EQ(clearedText("off/" + d.id), "wieder erreichbar (10.0.0.1)");
}

TEST_F(PingRoundTest, TrafficWithoutPingRepliesOpensAfterThirtySecondsAndClosesTenSecondsAfter) {
    const auto d = device(1, "10.0.0.1");
    round({{d.ip, 2}});
    // Pending from the first round with traffic; open once 30 s have passed since.
    for (int i = 0; i < 30; ++i) round({}, {d.ip});
    EXPECT_FALSE(open("noping/" + d.id));
    round({}, {d.ip});
    ASSERT_TRUE(open("noping/" + d.id));
    for (int i = 0; i < 10; ++i) round({{d.ip, 2}});
    EXPECT_TRUE(open("noping/" + d.id));
    round({{d.ip, 2}});
    EXPECT_FALSE(open("noping/" + d.id));
}

// Latency, loss and jitter need enough samples in the minute before they are judged.
TEST_F(PingRoundTest, MinuteLimitsNeedEnoughSamples) {
    struct Case {
        const char* name;
        std::vector<std::optional<double>> rounds;  // reply ms, none: miss
        NetDeviceRole role;
        const char* key;
        bool pending;
    };
    const std::vector<Case> cases = {
        {"four slow replies", {80, 80, 80, 80}, NetDeviceRole::other, "lat/", false},
        {"five slow replies", {80, 80, 80, 80, 80}, NetDeviceRole::other, "lat/", true},
        {"a slow switch", {80, 80, 80, 80, 80, 80}, NetDeviceRole::networkSwitch, "lat/", false},
        {"nineteen entries", {1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         NetDeviceRole::other, "loss/", false},
        {"twenty entries", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, std::nullopt, std::nullopt, std::nullopt},
         NetDeviceRole::other, "loss/", true},
        {"a lossy switch", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, std::nullopt, std::nullopt, std::nullopt},
         NetDeviceRole::networkSwitch, "loss/", true},
        {"nine jumpy replies", {1, 60, 1, 60, 1, 60, 1, 60, 1}, NetDeviceRole::other, "jit/", false},
        {"ten jumpy replies", {1, 40, 1, 40, 1, 40, 1, 40, 1, 40}, NetDeviceRole::other, "jit/", true},
    };
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        states.clear();
        const auto d = device(n, "10.0.1." + std::to_string(n), c.role);
        ++n;
        for (const auto& r : c.rounds) {
            if (r)
                round({{d.ip, *r}});
            else
                round({});
        }
        const std::string key = std::string(c.key) + d.id;
        EXPECT_EQ(health->pending().count(key) > 0 || open(key), c.pending);
    }
}

TEST_F(PingRoundTest, ALossProblemEndsQuietlyWhenTheDeviceGoesOffline) {
    const auto d = device(1, "10.0.0.1");
    for (int i = 0; i < 15; ++i) round({{d.ip, 1}});
    for (int i = 0; i < 15; ++i) round({});
    ASSERT_TRUE(open("loss/" + d.id));
    goOffline(d, fake.now());
    round({});
    EXPECT_FALSE(open("loss/" + d.id));
    EXPECT_TRUE(open("off/" + d.id));
}

// More than half, and at least three, of the recently reachable devices behind one adapter.
TEST_F(PingRoundTest, MassMissCountsTheRecentlyReachableDevices) {
    struct Case {
        int devices;
        int missing;
        bool mass;
    };
    for (const auto& c : {Case{4, 3, true}, Case{4, 2, false}, Case{6, 3, false}}) {
        SCOPED_TRACE(std::to_string(c.missing) + " of " + std::to_string(c.devices));
        health = makeEngine();
        health->attach(monitor.get());
        devices.clear();
        states.clear();
        std::map<std::string, double> all, some;
        for (int i = 0; i < c.devices; ++i) {
            const auto d = device(100 * c.devices + 10 * c.missing + i, "10.9.0." + std::to_string(i + 1));
            all[d.ip] = 1;
            if (i >= c.missing) some[d.ip] = 1;
        }
        round(all);
        round(some);
        EXPECT_EQ(!health->massMiss().empty() && !health->massMiss().begin()->second.empty(), c.mass);
    }
}

TEST_F(PingRoundTest, TwoShortGapsInAMinuteOpenADropoutThatClosesFiveMinutesAfterTheLast) {
    const auto d = device(1, "10.0.0.1");
    const auto gap = [&](int misses) {
        round({{d.ip, 1}});
        for (int i = 0; i < misses; ++i) round({});
        round({{d.ip, 1}});
    };
    gap(1);  // a single miss is no gap
    gap(2);
    EXPECT_FALSE(open("drop/" + d.id));
    EXPECT_EQ(health->dropouts().at(d.id).size(), 1u);
    gap(4);
    const NetProblem* drop = health->problem("drop/" + d.id);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->text, "2 kurze Aussetzer in 60 s (3 s, 5 s) – Kabel/Stecker prüfen (10.0.0.1)");
    for (int i = 0; i < 299; ++i) round({{d.ip, 1}});
    EXPECT_TRUE(open("drop/" + d.id));
    round({{d.ip, 1}});
    EXPECT_FALSE(open("drop/" + d.id));
    EXPECT_EQ(clearedText("drop/" + d.id), "keine Aussetzer mehr seit 5 min (10.0.0.1)");
}

TEST_F(PingRoundTest, MissesBridgedByTrafficAreLoggedOnlyWhenTheRunEnds) {
    const auto d = device(1, "10.0.0.1");
    round({{d.ip, 1}});
    round({}, {d.ip});
    round({}, {d.ip});
    EXPECT_EQ(health->pingLog().at(d.id).size(), 1u);
    EXPECT_EQ(health->missRuns().at(d.id).bridged, 2);
    round({{d.ip, 1}});
    const auto& log = health->pingLog().at(d.id);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[1].ms);
    EXPECT_FALSE(log[2].ms);
    EXPECT_EQ(log[2].at - log[1].at, std::chrono::seconds(1));
    EXPECT_TRUE(health->missRuns().empty());
}

TEST_F(PingRoundTest, TheMinuteCloseKeepsTheMeanOrThePortPeak) {
    const auto d = device(1, "10.0.0.1");
    // Start at a minute boundary so both samples fall into one minute.
    const auto intoMinute = std::chrono::duration_cast<std::chrono::seconds>(fake.now().time_since_epoch()).count() % 60;
    wait(static_cast<double>(60 - intoMinute));
    round({{d.ip, 10}});
    health->record("pin/" + d.id + "/1", 10);
    round({{d.ip, 30}});
    health->record("pin/" + d.id + "/1", 30);
    wait(60);
    health->tick();
    ASSERT_TRUE(health->minuteSeries().count("lat/" + d.id));
    const auto& lat = health->minuteSeries().at("lat/" + d.id).values;
    ASSERT_FALSE(lat.empty());
    EXPECT_FLOAT_EQ(lat.back(), 20.0f);
    EXPECT_FLOAT_EQ(health->minuteSeries().at("pin/" + d.id + "/1").values.back(), 30.0f);
}

TEST_F(PingRoundTest, ForgettingADeviceRemovesAllItsTracesAndNoOtherDevices) {
    const auto gone = device(1, "10.0.0.1");
    const auto kept = device(2, "10.0.0.2");
    round({{gone.ip, 1}, {kept.ip, 1}});
    round({});  // both miss: runs in progress
    goOffline(gone, fake.now());
    goOffline(kept, fake.now());
    round({});
    for (const auto* d : {&gone, &kept}) {
        health->tempBase()[d->id + "/CPU"] = {};
        health->portLast()[d->id + "/3"] = {};
    }
    ASSERT_TRUE(open("off/" + gone.id));

    health->forget(gone.id);
    EXPECT_FALSE(open("off/" + gone.id));
    EXPECT_TRUE(open("off/" + kept.id));
    EXPECT_FALSE(health->tempBase().count(gone.id + "/CPU"));
    EXPECT_FALSE(health->portLast().count(gone.id + "/3"));
    EXPECT_FALSE(health->pingLog().count(gone.id));
    EXPECT_EQ(health->openSamples("loss/" + gone.id), 0);
    EXPECT_TRUE(health->tempBase().count(kept.id + "/CPU"));
    EXPECT_TRUE(health->portLast().count(kept.id + "/3"));
    EXPECT_GT(health->openSamples("loss/" + kept.id), 0);
}

}  // namespace
}  // namespace qv::test
