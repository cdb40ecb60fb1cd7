// The problem record and the health settings: their JSON forms, the lenient reading of the
// settings, the refusal of numbers that are not finite, and the order and log level of problems.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/health/HealthConfig.h"
#include "Quorvantis/health/NetProblem.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

NetProblem sampleProblem() {
    NetProblem p;
    p.id = "off/00000000-0000-4000-8000-000000000001";
    p.deviceID = "00000000-0000-4000-8000-000000000001";
    p.device = "Pult";
    p.text = "nicht erreichbar (10.0.0.1)";
    p.severity = NetSeverity::high;
    p.start = *fromReferenceSeconds(787000000.5);
    return p;
}

TEST(NetProblemJSON, WritesItsKeysInOrderAndLeavesAbsentOptionalsOut) {
    const auto json = sampleProblem().toJSON();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "deviceID", "device", "text", "severity", "start", "acknowledged",
                                              "ackNote", "maintenance", "notified"}));
    EXPECT_EQ(json["severity"], 3);
    EXPECT_DOUBLE_EQ(json["start"].get<double>(), 787000000.5);
    EXPECT_EQ(NetProblem::fromJSON(nlohmann::json::parse(json.dump())), sampleProblem());
}

TEST(NetProblemKeys, OnlyOffSlashIsAnOfflineProblem) {
    EXPECT_TRUE(NetProblem::isOffline("off/00000000-0000-4000-8000-000000000001"));
    EXPECT_FALSE(NetProblem::isOffline("offline/00000000-0000-4000-8000-000000000001"));
    EXPECT_FALSE(NetProblem::isOffline("of"));
}

TEST(NetProblemJSON, RequiredAndMistypedKeysSpoilTheRecord) {
    const auto base = nlohmann::json::parse(sampleProblem().toJSON().dump());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        bool readable;
    } cases[] = {
        {"without ackNote", [](auto& j) { j.erase("ackNote"); }, false},
        {"severity 7", [](auto& j) { j["severity"] = 7; }, false},
        {"clearedText a number", [](auto& j) { j["clearedText"] = 5; }, false},
        {"deviceID no UUID", [](auto& j) { j["deviceID"] = "Pult"; }, false},
        {"lower-case deviceID", [](auto& j) { j["deviceID"] = "00000000-0000-4000-8000-00000000000a"; }, true},
        {"without clearedKey and clearedArgs", [](auto&) {}, true},
        {"with clearedArgs", [](auto& j) { j["clearedArgs"] = {"A", "B"}; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto json = base;
        c.change(json);
        EXPECT_EQ(NetProblem::fromJSON(json).has_value(), c.readable);
    }
    auto upper = base;
    upper["deviceID"] = "00000000-0000-4000-8000-00000000000a";
    EXPECT_EQ(NetProblem::fromJSON(upper)->deviceID, "00000000-0000-4000-8000-00000000000A");
}

TEST(HealthConfigJSON, ReadsKeyByKeyAndWritesAll22) {
    EXPECT_EQ(HealthConfig::fromJSON(nlohmann::json::object()), HealthConfig{});
    EXPECT_FALSE(HealthConfig::fromJSON(nlohmann::json::array()).has_value());
    const auto read = HealthConfig::fromJSON({{"latencyMs", "viel"}, {"lossPercent", 5}, {"notifyFrom", 9}, {"flapCount", 4}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->latencyMs, 50);
    EXPECT_EQ(read->lossPercent, 5);
    EXPECT_EQ(read->notifyFrom, NetSeverity::average);
    EXPECT_EQ(read->flapCount, 4);
    const auto json = HealthConfig{}.toJSON();
    EXPECT_EQ(json.size(), 22u);
    EXPECT_EQ(json.begin().key(), "latencyMs");
    EXPECT_EQ(json["notifyFrom"], 2);

    HealthConfig a, b;
    a.ntpServers = {"10.0.0.1", "10.0.0.2"};
    b.ntpServers = {"10.0.0.2", "10.0.0.1"};
    EXPECT_NE(a, b);
}

TEST(HealthConfigJSON, NumbersThatAreNotFiniteFallBackToTheirDefaults) {
    HealthConfig bad;
    bad.latencyMs = std::numeric_limits<double>::quiet_NaN();
    bad.jitterMs = std::numeric_limits<double>::infinity();
    bad.lossPercent = 12;
    const auto clean = bad.sanitized();
    EXPECT_EQ(clean.latencyMs, 50);
    EXPECT_EQ(clean.jitterMs, 15);
    EXPECT_EQ(clean.lossPercent, 12);
    // The client mirror's coder writes such numbers as texts; they do not read as numbers.
    EXPECT_EQ(HealthConfig::fromJSON({{"latencyMs", "nan"}, {"jitterMs", "inf"}}), HealthConfig{});
}

class NetHealthOrderTest : public HealthFixture {};

TEST_F(NetHealthOrderTest, OpenProblemsAreWorstFirstThenOldestFirst) {
    const auto open = [&](const std::string& key, NetSeverity severity) {
        ProblemCall call;
        call.key = key;
        call.active = true;
        call.severity = severity;
        call.text = [key] { return key; };
        health->set(call);
    };
    const auto tenOClock = fake.now();
    open("a/high-0", NetSeverity::high);
    wait(5);
    open("a/high-5", NetSeverity::high);
    wait(5);
    open("a/disaster", NetSeverity::disaster);
    ProblemCall early;
    early.key = "a/warning";
    early.active = true;
    early.severity = NetSeverity::warning;
    early.since = tenOClock - std::chrono::hours(1);
    health->set(early);
    std::vector<std::string> keys;
    for (const auto& p : health->problems()) keys.push_back(p.id);
    EXPECT_EQ(keys, (std::vector<std::string>{"a/disaster", "a/high-0", "a/high-5", "a/warning"}));
}

TEST_F(NetHealthOrderTest, LogLevelFollowsTheNoticeThreshold) {
    struct Case {
        NetSeverity notifyFrom, severity;
        NetEvent::Level level;
    } cases[] = {
        {NetSeverity::average, NetSeverity::warning, NetEvent::Level::info},
        {NetSeverity::average, NetSeverity::average, NetEvent::Level::warning},
        {NetSeverity::average, NetSeverity::high, NetEvent::Level::alarm},
        {NetSeverity::disaster, NetSeverity::high, NetEvent::Level::warning},
        {NetSeverity::info, NetSeverity::info, NetEvent::Level::warning},
    };
    for (const auto& c : cases) {
        HealthConfig config;
        config.notifyFrom = c.notifyFrom;
        health->setConfig(config);
        NetProblem p;
        p.severity = c.severity;
        EXPECT_EQ(health->logLevel(p), c.level) << label(c.notifyFrom) << " " << label(c.severity);
    }
}

}  // namespace
}  // namespace qv::test
