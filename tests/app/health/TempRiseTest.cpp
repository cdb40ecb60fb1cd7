// The cooling check of consoles without fan readings: learning per CPU-load level, the comparison
// with the nearest learned level, the hysteresis of the problem, which devices and sensors it
// watches, and forgetting the baselines.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class TempRiseTest : public HealthFixture {
protected:
    NetDevice console;
    std::string key;

    void SetUp() override {
        HealthFixture::SetUp();
        console = addDevice(1, "grandMA Pult", "10.0.0.20");
        key = "temprise/" + console.id + "/CPU";
    }

    void TearDown() override {
        NetHealth::tempRiseDelay = 180.0;
        HealthFixture::TearDown();
    }

    static SwitchStatus consoleReading(double celsius, std::optional<double> cpu = std::nullopt,
                                       const std::string& sensor = "CPU") {
        SwitchStatus status;
        status.maProduct = "grandMA3 full-size";
        status.maClass = "console";
        status.cpuPercent = cpu;
        status.temperatures.push_back({sensor, celsius});
        return status;
    }

    void poll(const SwitchStatus& status, int times = 1) {
        for (int i = 0; i < times; ++i) health->observeTempRise(console, status);
    }

    NetHealth::TempBase& base(const std::string& sensor = "CPU") { return health->tempBase()[console.id + "/" + sensor]; }
};

TEST_F(TempRiseTest, TwentyPollsLearnThenAClearRiseRaisesAfterItsDelayAndClosesBelowTheBand) {
    poll(consoleReading(50), 19);
    // Nineteen samples are not yet a baseline: the 20th is learned (at 2 %), not compared.
    poll(consoleReading(60));
    EXPECT_EQ(base().n[0], 20);
    EXPECT_DOUBLE_EQ(base().mean[0], 50.2);

    poll(consoleReading(62.1));  // rise 11.9: nothing while no problem is open, and not learned
    EXPECT_EQ(base().n[0], 20);
    wait(200);
    poll(consoleReading(62.1));
    EXPECT_EQ(health->problem(key), nullptr);

    poll(consoleReading(63));  // rise 12.8
    wait(179);
    poll(consoleReading(63));
    EXPECT_EQ(health->problem(key), nullptr);
    wait(1);
    poll(consoleReading(63));
    ASSERT_NE(health->problem(key), nullptr);
    EXPECT_EQ(health->problem(key)->severity, NetSeverity::high);
    EXPECT_EQ(health->problem(key)->text, "Kühlung prüfen: CPU 63 °C, sonst 50 °C (+12 °C) – Pult ohne Lüftermessung");
    EXPECT_EQ(base().n[0], 20);

    poll(consoleReading(58.3));  // rise 8.1 keeps it open
    EXPECT_NE(health->problem(key), nullptr);
    poll(consoleReading(58.2));  // rise 8.0 closes it at once
    EXPECT_EQ(health->problem(key), nullptr);
    EXPECT_EQ(base().n[0], 20);  // 8 °C above normal is never learned

    poll(consoleReading(52));  // each further sample moves the mean by 2 %
    EXPECT_EQ(base().n[0], 21);
    EXPECT_DOUBLE_EQ(base().mean[0], 50.236);
}

TEST_F(TempRiseTest, AReadingIsComparedWithTheNearestLearnedLevelTheLowerOneOnATie) {
    NetHealth::tempRiseDelay = 0;
    struct Case {
        const char* what;
        std::array<double, 4> mean;
        std::array<int, 4> n;
        double cpu;
        std::optional<std::string> text;
    } cases[] = {
        {"only level 0 learned, load at level 3", {40, 0, 0, 0}, {20, 0, 0, 0}, 80,
         "Kühlung prüfen: CPU 55 °C, sonst 40 °C (+15 °C) – Pult ohne Lüftermessung"},
        {"levels 1 and 3 learned, load at level 2", {0, 42, 0, 30}, {0, 20, 0, 20}, 60,
         "Kühlung prüfen: CPU 55 °C, sonst 42 °C (+13 °C) – Pult ohne Lüftermessung"},
        {"level 3 learned, load reported at 100 %", {0, 0, 0, 43}, {0, 0, 0, 25}, 100,
         "Kühlung prüfen: CPU 55 °C, sonst 43 °C (+12 °C) – Pult ohne Lüftermessung"},
        {"nothing learned anywhere yet", {60, 60, 60, 60}, {19, 19, 19, 19}, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base() = {c.mean, c.n};
        poll(consoleReading(55, c.cpu));
        const NetProblem* open = health->problem(key);
        EXPECT_EQ(open ? std::optional<std::string>(open->text) : std::nullopt, c.text);
        poll(consoleReading(c.mean[0], c.cpu));  // a normal reading again clears what was raised
        health->tempBase().clear();
    }
}

TEST_F(TempRiseTest, OnlyConsolesWithoutFanSpeedsAndOnlyTheirCPUAndGraphicsChipAreWatched) {
    SwitchStatus::Component spinning;
    spinning.name = "Lüfter 1";
    spinning.rpm = 2400;
    SwitchStatus::Component quiet;
    quiet.name = "Lüfter 2";
    const auto with = [](SwitchStatus status, auto change) {
        change(status);
        return status;
    };
    struct Case {
        const char* what;
        SwitchStatus status;
        bool learned;
    } cases[] = {
        {"console with a fan state but no speed", with(consoleReading(50), [&](auto& s) { s.fans = {quiet}; }), true},
        {"graphics chip", consoleReading(50, std::nullopt, "Grafikchip"), true},
        {"a fan reports its speed", with(consoleReading(50), [&](auto& s) { s.fans = {quiet, spinning}; }), false},
        {"network node in other letter case", with(consoleReading(50), [](auto& s) { s.maClass = "NetworkNode"; }), false},
        {"no MA product", with(consoleReading(50), [](auto& s) { s.maProduct.clear(); }), false},
        {"sensor name in other letter case", consoleReading(50, std::nullopt, "cpu"), false},
        {"other sensor", consoleReading(50, std::nullopt, "Board"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        poll(c.status);
        EXPECT_EQ(health->tempBase().size(), c.learned ? 1u : 0u);
        health->tempBase().clear();
    }
}

TEST_F(TempRiseTest, TheSwitchPollRunsTheCheckAndBaselinesAreStoredEveryTenMinutes) {
    health->observeSwitch(console, consoleReading(50), std::nullopt, {});
    EXPECT_EQ(base().n[0], 1);
    EXPECT_FALSE(UserDefaults::standard().data(NetHealth::tempBaseKey).has_value());
    wait(601);
    health->observeSwitch(console, consoleReading(50), std::nullopt, {});
    const auto stored = UserDefaults::standard().data(NetHealth::tempBaseKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(NetHealth::loadTempBase(), health->tempBase());
}

TEST_F(TempRiseTest, ResetForgetsLocallyButAClientOnlyAsksTheServer) {
    poll(consoleReading(50));
    UserDefaults::standard().setData(NetHealth::tempBaseKey, UserDefaults::Bytes{'{', '}'});

    clientMode->set(true);
    const auto client = makeEngine();
    client->tempBase() = health->tempBase();  // the same baselines as the server's
    client->resetTempBase();
    EXPECT_EQ(actions.names, std::vector<std::string>{"health.resetTempBase"});
    EXPECT_EQ(client->tempBase().size(), 1u);
    EXPECT_TRUE(UserDefaults::standard().data(NetHealth::tempBaseKey).has_value());

    clientMode->set(false);
    health->resetTempBase();
    EXPECT_TRUE(health->tempBase().empty());
    EXPECT_FALSE(UserDefaults::standard().data(NetHealth::tempBaseKey).has_value());
    EXPECT_EQ(actions.names.size(), 1u);
}

}  // namespace
}  // namespace qv::test
