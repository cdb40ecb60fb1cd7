// The state file "Netzwerk-Gesundheit.json": its form, what a restart takes back, what it drops,
// and that one unreadable entry does not throw away the rest.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "app/health/HealthTestSupport.h"
#include "platform/AtomicFile.h"
#include "support/BlockedAside.h"

namespace qv::test {
namespace {

const std::string pultID = "00000000-0000-4000-8000-000000000001";

class NetHealthStateTest : public HealthFixture {
protected:
    std::filesystem::path file() const { return data / NetHealth::stateFileName; }
    nlohmann::json stored() const { return nlohmann::json::parse(readFile(file()).value()); }
    void store(const nlohmann::json& json) const { std::ofstream(file()) << json.dump(); }

    nlohmann::json resolvedProblem(const std::string& key) const {
        NetProblem p;
        p.id = key;
        p.device = "Pult";
        p.text = "nicht erreichbar";
        p.start = fake.now() - std::chrono::minutes(5);
        p.end = fake.now();
        return nlohmann::json::parse(p.toJSON().dump());
    }
};

TEST_F(NetHealthStateTest, TheFileIsCompactWithEveryRequiredMember) {
    EXPECT_FALSE(std::filesystem::exists(file()));
    health->setMaintenance(pultID, fake.now() + std::chrono::hours(1));
    const std::string text = readFile(file()).value();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto json = stored();
    EXPECT_EQ(json["config"], nlohmann::json::parse(HealthConfig{}.toJSON().dump()));
    EXPECT_FALSE(json.contains("maintenanceUntil"));
    ASSERT_EQ(json["deviceMaintenance"].size(), 2u);
    EXPECT_EQ(json["deviceMaintenance"][0], pultID);
    EXPECT_DOUBLE_EQ(json["deviceMaintenance"][1].get<double>(), toReferenceSeconds(fake.now()) + 3600);
    EXPECT_EQ(json["resolved"], nlohmann::json::array());
    EXPECT_EQ(json["maxSpeed"], nlohmann::json::object());
    EXPECT_FALSE(json.contains("ma"));

    health->setMaintenance(pultID, std::nullopt);
    EXPECT_EQ(stored()["deviceMaintenance"], nlohmann::json::array());
}

TEST_F(NetHealthStateTest, SettingsEqualToTheCurrentOnesWriteNothing) {
    health->setConfig(HealthConfig{});
    EXPECT_FALSE(std::filesystem::exists(file()));
    HealthConfig config;
    config.latencyMs = 80;
    health->setConfig(config);
    EXPECT_EQ(stored()["config"]["latencyMs"], 80);
}

TEST_F(NetHealthStateTest, ARestartTakesBackSettingsFutureMaintenanceResolvedAndSpeeds) {
    const double now = toReferenceSeconds(fake.now());
    nlohmann::json config = nlohmann::json::parse(HealthConfig{}.toJSON().dump());
    config["latencyMs"] = 120;
    store({{"config", config},
           {"maintenanceUntil", now + 600},
           {"deviceMaintenance", {pultID, now + 60, "00000000-0000-4000-8000-000000000002", now - 60}},
           {"resolved", {resolvedProblem("a/1"), resolvedProblem("a/2")}},
           {"maxSpeed", {{"SW/1", 1000}}}});
    const auto before = readFile(file());
    auto restarted = makeEngine();
    EXPECT_EQ(restarted->config().latencyMs, 120);
    EXPECT_TRUE(restarted->maintenanceActive());
    EXPECT_EQ(restarted->deviceMaintenance().size(), 1u);
    EXPECT_EQ(restarted->resolved().size(), 2u);
    EXPECT_EQ(restarted->portLast().at("SW/1"), (NetHealth::PortMemory{true, 0, 1000}));
    EXPECT_TRUE(restarted->problems().empty());
    EXPECT_EQ(readFile(file()), before);  // taking the state back writes nothing

    store({{"config", config}, {"maintenanceUntil", now - 1}, {"deviceMaintenance", nlohmann::json::array()}, {"resolved", nlohmann::json::array()}});
    EXPECT_FALSE(makeEngine()->maintenanceActive());
}

TEST_F(NetHealthStateTest, AFileWithoutARequiredMemberIsIgnoredWhole) {
    nlohmann::json config{{"latencyMs", 120}};
    const nlohmann::json whole{{"config", config}, {"deviceMaintenance", nlohmann::json::array()}, {"resolved", nlohmann::json::array()}};
    for (const char* member : {"config", "deviceMaintenance", "resolved"}) {
        auto json = whole;
        json.erase(member);
        store(json);
        EXPECT_EQ(makeEngine()->config().latencyMs, 50) << member;
    }
    store(whole);
    EXPECT_EQ(makeEngine()->config().latencyMs, 120);
    std::ofstream(file()) << "{kaputt";
    EXPECT_EQ(makeEngine()->config(), HealthConfig{});
}

// A state file that does not read is kept aside with its bytes, the engine starts with defaults,
// the network log says so, and the next save writes a fresh file beside the kept one.
TEST_F(NetHealthStateTest, AnUnreadableFileIsSetAsideAndTheEngineStartsWithDefaults) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x01\x02 kein JSON"},
        {"empty", ""},
        {"truncated", R"({"config":{"latencyMs":120},"deviceMaintenance":[],"resol)"},
        {"an array", "[1,2,3]"},
        {"config of the wrong type", R"({"config":"schnell","deviceMaintenance":[],"resolved":[]})"},
        {"resolved of the wrong type", R"({"config":{},"deviceMaintenance":[],"resolved":{}})"},
        {"a required member missing", R"({"config":{"latencyMs":120},"resolved":[]})"},
        {"console sessions of the wrong type", R"({"config":{},"deviceMaintenance":[],"resolved":[],"ma":7})"},
    };
    const auto aside = data / (std::string(NetHealth::stateFileName) + ".defekt");
    for (const auto& c : cases) {
        std::filesystem::remove(aside);
        writeFileAtomically(file(), c.text);
        auto restarted = makeEngine();
        restarted->attach(monitor.get());
        EXPECT_EQ(restarted->config(), HealthConfig{}) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file())) << c.what;
        EXPECT_EQ(readFile(aside), c.text) << c.what;
        ASSERT_FALSE(monitor->events().empty()) << c.what;
        EXPECT_EQ(monitor->events().back().text, std::string(NetHealth::damagedStateWhat) + " „" + file().string() +
                                                     "“ nicht lesbar – beiseitegelegt als „" + aside.string() + "“")
            << c.what;
        restarted->save();
        EXPECT_EQ(stored()["config"]["latencyMs"], 50) << c.what;
        EXPECT_EQ(readFile(aside), c.text) << c.what;
        std::filesystem::remove(file());
    }
}

// When the unreadable file cannot be set aside it stays in its place, and no save replaces it.
TEST_F(NetHealthStateTest, AnUnreadableFileThatCannotBeSetAsideIsNeverWrittenOver) {
    writeFileAtomically(file(), "{kaputt");
    qvtest::blockDamagedAside(file());
    auto restarted = makeEngine();
    EXPECT_EQ(restarted->config(), HealthConfig{});
    restarted->setMaintenance(pultID, fake.now() + std::chrono::hours(1));
    restarted->save();
    EXPECT_EQ(readFile(file()), "{kaputt");
}

// One damaged resolved problem is dropped; the settings and the other problems are kept.
TEST_F(NetHealthStateTest, OneBadResolvedEntryDoesNotDiscardTheFile) {
    auto bad = resolvedProblem("a/2");
    bad.erase("ackNote");
    nlohmann::json config{{"latencyMs", 120}};
    store({{"config", config},
           {"deviceMaintenance", nlohmann::json::array()},
           {"resolved", {resolvedProblem("a/1"), bad, resolvedProblem("a/3")}}});
    auto restarted = makeEngine();
    EXPECT_EQ(restarted->config().latencyMs, 120);
    ASSERT_EQ(restarted->resolved().size(), 2u);
    EXPECT_EQ(restarted->resolved()[1].id, "a/3");
}

TEST_F(NetHealthStateTest, TheResolvedListKeepsTheNewest300) {
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 310; ++i) many.push_back(resolvedProblem("a/" + std::to_string(i)));
    store({{"config", nlohmann::json::object()}, {"deviceMaintenance", nlohmann::json::array()}, {"resolved", many}});
    auto restarted = makeEngine();
    EXPECT_EQ(restarted->resolved().size(), 310u);  // taken over whole
    restarted->save();
    EXPECT_EQ(stored()["resolved"].size(), 300u);
    EXPECT_EQ(stored()["resolved"][0]["id"], "a/0");
}

TEST_F(NetHealthStateTest, TemperatureBaselinesAreStoredAtMostEvery600Seconds) {
    health->tempBase()["SW/CPU"] = {{56.0, 0, 0, 0}, {25, 0, 0, 0}};
    health->tempBaseUpdated();
    EXPECT_FALSE(UserDefaults::standard().data(NetHealth::tempBaseKey).has_value());
    wait(601);
    health->tempBaseUpdated();
    EXPECT_EQ(makeEngine()->tempBase(), health->tempBase());

    const auto bytes = [](const std::string& text) { return UserDefaults::Bytes(text.begin(), text.end()); };
    UserDefaults::standard().setData(NetHealth::tempBaseKey,
                                     bytes(R"({"A/x":{"mean":[1,2,3,4],"n":[1,1,1]},"B/y":{"mean":[1,2,3,4],"n":[1,1,1,1]}})"));
    const auto read = NetHealth::loadTempBase();
    ASSERT_EQ(read.size(), 1u);  // the entry with three counts is left out
    EXPECT_EQ(read.at("B/y").mean[3], 4);
}

TEST(HealthStateFileTest, ANumberJSONCannotHoldFailsTheWholeEncoding) {
    HealthStateFile state;
    EXPECT_TRUE(state.encode().has_value());
    state.config.poePercent = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(state.encode().has_value());
}

TEST_F(NetHealthStateTest, ADryRunWritesNothing) {
    NetHealth::dryRun = true;
    health->setMaintenance(fake.now() + std::chrono::hours(1));
    NetHealth::dryRun = false;
    EXPECT_FALSE(std::filesystem::exists(file()));
}

}  // namespace
}  // namespace qv::test
