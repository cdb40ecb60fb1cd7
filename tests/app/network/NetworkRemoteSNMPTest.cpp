// A client's device readings from the server's SNMP part, and the per-port live history that the
// health views of a client read from them.
#include "NetworkTestSupport.h"

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/remote/RemoteSelfTest.h"

namespace qv::test {
namespace {

class NetworkRemoteSNMP : public NetworkFixture {
protected:
    void SetUp() override {
        NetworkFixture::SetUp();
        NetHealth::dryRun = true;
        monitor = std::make_unique<NetworkMonitor>(key, freePorts());
        health = std::make_unique<NetHealth>(data);
        health->attach(monitor.get());
    }
    void TearDown() override {
        health->detach();
        health.reset();
        monitor.reset();
        NetHealth::dryRun = false;
        NetworkFixture::TearDown();
    }

    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetHealth> health;
};

TEST_F(NetworkRemoteSNMP, EachNewReadingAddsOneLiveSampleWithTheErrorGrowth) {
    const std::string id = "0a1b2c3d-0000-4000-8000-00000000000a";  // held in lower case, sent canonical
    const std::string port = "0A1B2C3D-0000-4000-8000-00000000000A/9";
    monitor->setStateForTests(id, DeviceState{});
    const auto start = fake.now();
    struct Step {
        const char* what;
        double after;
        std::uint64_t errors;
        std::size_t samples;
        double newErrors;
    };
    const Step steps[] = {
        {"first reading: nothing to grow from", 0, 5, 1, 0},
        {"the same reading fetched again", 0, 5, 1, 0},
        {"a newer reading", 15, 8, 2, 3},
        {"an older reading after a newer one", 10, 9, 2, 3},
        {"the counter was reset on the switch", 30, 2, 3, 0},
    };
    for (const auto& step : steps) {
        monitor->applyRemoteSNMP(RemoteSelfTest::portSnapshot(id, start + fromSeconds(step.after), step.errors, 14000));
        const auto samples = health->livePort(port);
        ASSERT_EQ(samples.size(), step.samples) << step.what;
        EXPECT_EQ(samples.back().errors, step.newErrors) << step.what;
        EXPECT_EQ(samples.back().mcPps, 120.0) << step.what;
        EXPECT_DOUBLE_EQ(samples.back().inMbit, 0.014) << step.what;
    }
    ASSERT_TRUE(monitor->states().at(id).snmp);
    EXPECT_EQ(monitor->states().at(id).snmp->ports.at(0).errors, 2u);
}

TEST_F(NetworkRemoteSNMP, OnlyHeldDevicesTakeTheirEntryAndMissingEntriesClearTheReadings) {
    const std::string held = "0A1B2C3D-0000-4000-8000-00000000000A";
    DeviceState online;
    online.online = true;
    monitor->setStateForTests(held, online);
    monitor->applyRemoteSNMP(RemoteSelfTest::portSnapshot(held, fake.now(), 0, 1000));
    ASSERT_TRUE(monitor->states().at(held).snmp);

    auto foreign = RemoteSelfTest::portSnapshot("0A1B2C3D-0000-4000-8000-00000000000B", fake.now(), 0, 1000);
    foreign["kein-gerät"] = foreign.begin()->second;
    monitor->applyRemoteSNMP(foreign);
    EXPECT_EQ(monitor->states().size(), 1u) << "a part adds no devices to the client";
    const auto& state = monitor->states().at(held);
    EXPECT_FALSE(state.snmp);
    EXPECT_TRUE(state.portRates.empty());
    EXPECT_TRUE(state.multicastRates.empty());
    EXPECT_EQ(state.online, true) << "the ping fields belong to the core part";
    EXPECT_TRUE(health->livePort("0A1B2C3D-0000-4000-8000-00000000000B/9").empty());
}

}  // namespace
}  // namespace qv::test
