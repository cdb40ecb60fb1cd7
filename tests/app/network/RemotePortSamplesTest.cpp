// The per-port live history that the health views of a client read, fed from the readings of the
// server's SNMP part as the monitor applies them.
#include "NetworkTestSupport.h"

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/selftests/RemoteSelfTest.h"

namespace qv::test {
namespace {

class RemotePortSamples : public NetworkFixture {
protected:
    void SetUp() override {
        NetworkFixture::SetUp();
        NetHealth::dryRun = true;
        monitor = std::make_unique<NetworkMonitor>(key, freePorts());
        health = std::make_unique<NetHealth>(data);
        HealthHandoff::shared().noteRemotePorts = [this](const std::string& id, const SwitchStatus& reading,
                                                         const std::optional<SwitchStatus>& previous,
                                                         const DeviceState::RateMap& rates,
                                                         const DeviceState::RateMap& multicast) {
            health->noteRemotePorts(id, reading, previous, rates, multicast);
        };
    }
    void TearDown() override {
        HealthHandoff::shared().noteRemotePorts = nullptr;
        health.reset();
        monitor.reset();
        NetHealth::dryRun = false;
        NetworkFixture::TearDown();
    }

    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetHealth> health;
};

TEST_F(RemotePortSamples, EachNewReadingAddsOneLiveSampleWithTheErrorGrowth) {
    const std::string id = "0A1B2C3D-0000-4000-8000-00000000000A";
    const std::string port = id + "/9";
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
        monitor->applyRemoteSNMP({RemoteSelfTest::portSnapshot(id, start + fromSeconds(step.after), step.errors, 14000)});
        const auto samples = health->livePort(port);
        ASSERT_EQ(samples.size(), step.samples) << step.what;
        EXPECT_EQ(samples.back().errors, step.newErrors) << step.what;
        EXPECT_EQ(samples.back().mcPps, 120.0) << step.what;
        EXPECT_DOUBLE_EQ(samples.back().inMbit, 0.014) << step.what;
    }
    ASSERT_TRUE(monitor->states().at(id).snmp);
    EXPECT_EQ(monitor->states().at(id).snmp->ports.at(0).errors, 2u);
}

}  // namespace
}  // namespace qv::test
