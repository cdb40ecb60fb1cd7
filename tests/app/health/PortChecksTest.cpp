// The per-port work of SNMP polls beyond fixed limits: input errors against the learned normal
// rate, the live samples with their multicast rate, the port series, and ports that vanish.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class PortChecksTest : public HealthFixture {
protected:
    NetDevice sw;
    std::optional<SwitchStatus> last;

    void SetUp() override {
        HealthFixture::SetUp();
        sw = addDevice(1, "Switch Bühne", "10.0.0.2", NetDeviceRole::networkSwitch);
    }

    static SwitchStatus::Port port(long index, bool up, std::uint64_t errors = 0) {
        SwitchStatus::Port p;
        p.index = index;
        p.name = std::to_string(index);
        p.alias = index == 7 ? "Bühne links" : "";
        p.up = up;
        p.speedMbit = 1000;
        p.errors = errors;
        return p;
    }

    // One poll, then 5 s pass.
    void poll(std::vector<SwitchStatus::Port> ports, const DeviceState::RateMap& rates = {}) {
        SwitchStatus status;
        status.ports = std::move(ports);
        health->observeSwitch(sw, status, last, rates);
        last = status;
        wait(5);
    }

    std::string key(long index, const std::string& check) const {
        return "port/" + sw.id + "/" + std::to_string(index) + "/" + check;
    }
};

TEST_F(PortChecksTest, InputErrorsOpenOnTheThirdElevatedPollAndCloseOnTheThirdNormalOne) {
    std::uint64_t errors = 0;
    const auto step = [&](std::uint64_t added) {
        errors += added;
        poll({port(7, true, errors)});
    };
    step(0);  // a first poll counts nothing
    step(1);  // 0.2/s learned
    const std::string err = key(7, "err");
    // 10/s is above three times the normal rate; a normal poll in between breaks the run.
    for (std::uint64_t added : {50, 50, 1, 50, 50}) step(added);
    EXPECT_EQ(health->problem(err), nullptr);
    // Fewer than the least errors per poll never count, whatever the rate: the poll is learned.
    step(9);
    step(50);
    step(50);
    EXPECT_EQ(health->problem(err), nullptr);
    step(50);
    ASSERT_NE(health->problem(err), nullptr);
    EXPECT_EQ(health->problem(err)->severity, NetSeverity::average);
    EXPECT_EQ(health->problem(err)->text, "Port 7 (Bühne links): anhaltend Eingangsfehler, 10/s (normal 0,4/s)");

    step(1);
    step(1);
    EXPECT_NE(health->problem(err), nullptr);
    step(1);
    EXPECT_EQ(health->problem(err), nullptr);
    const auto texts = log();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("Switch Bühne: Port 7 (Bühne links): Eingangsfehler wieder normal");
    }));
}

TEST_F(PortChecksTest, ACounterResetCountsNoErrors) {
    poll({port(7, true, 100000)});
    poll({port(7, true, 100001)});
    for (int i = 0; i < 4; ++i) poll({port(7, true, 5)});
    EXPECT_EQ(health->problem(key(7, "err")), nullptr);
}

TEST_F(PortChecksTest, TheLiveSampleOfAPollCarriesItsMulticastRate) {
    SwitchStatus status;
    status.ports = {port(7, true)};
    health->observeSwitch(sw, status, std::nullopt, {{7, {8e6, 16e6}}});
    health->observeMulticast(sw, status, {{7, {0, 300}}});
    auto samples = health->livePort(sw.id + "/7");
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].inMbit, 8);
    EXPECT_DOUBLE_EQ(samples[0].outMbit, 16);
    EXPECT_EQ(samples[0].mcPps, std::optional<double>(300));

    // A sample 5 s old belongs to an earlier poll: the rate goes only to the series.
    wait(5);
    health->observeMulticast(sw, status, {{7, {0, 500}}});
    samples = health->livePort(sw.id + "/7");
    EXPECT_EQ(samples.back().mcPps, std::optional<double>(300));
    EXPECT_EQ(health->openSamples("mc/" + sw.id + "/7"), 2);
    EXPECT_TRUE(health->livePort(sw.id + "/8").empty());
}

TEST_F(PortChecksTest, PortSeriesWritePoeDiscardsAndOnePointPerSpeedChange) {
    const std::string pk = sw.id + "/7";
    auto p = port(7, false);
    p.poeWatts = 0;
    poll({p});
    EXPECT_EQ(health->openSamples("poeport/" + pk), 0);  // down and nothing delivered
    EXPECT_EQ(health->openSamples("speed/" + pk), 0);    // first seen down: no point
    p.poeWatts = 3;
    p.discardsPerMin = 4;
    poll({p});
    EXPECT_EQ(health->openSamples("poeport/" + pk), 1);  // powered over a link that is not up
    EXPECT_EQ(health->openSamples("pdisc/" + pk), 1);
    EXPECT_EQ(health->openSamples("poerr/" + pk), 0);

    p.up = true;
    for (int i = 0; i < 10; ++i) poll({p});
    EXPECT_EQ(health->openSamples("speed/" + pk), 1);
    p.up = false;
    poll({p});
    EXPECT_EQ(health->openSamples("speed/" + pk), 2);

}

TEST_F(PortChecksTest, APortTheDeviceNoLongerReportsLosesItsProblems) {
    poll({port(7, true), port(8, true)});
    poll({port(7, true), port(8, false)});
    poll({port(7, true), port(8, true)});
    poll({port(7, true), port(8, false)});
    ASSERT_NE(health->problem(key(8, "flap")), nullptr);
    poll({port(7, true)});
    EXPECT_EQ(health->problem(key(8, "flap")), nullptr);
    EXPECT_FALSE(health->portLast().count(sw.id + "/8"));
    EXPECT_TRUE(health->portLast().count(sw.id + "/7"));
}

}  // namespace
}  // namespace qv::test
