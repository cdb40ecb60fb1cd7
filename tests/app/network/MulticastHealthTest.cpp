// The multicast health check: a silence of MA-Net between 20 s and 10 min rebuilds the reception
// once per silence and at most every 120 s.
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

class MulticastHealthTest : public test::NetworkFixture {
protected:
    std::size_t rebuilds(const NetworkMonitor& monitor) {
        std::size_t count = 0;
        for (const auto& event : monitor.events()) count += event.text.starts_with("MA-Net seit ") ? 1 : 0;
        return count;
    }
    static MANetStation heard(Clock::Duration ago) {
        MANetStation station;
        station.ip = "10.0.0.21";
        station.lastSeen = clock().now() - ago;
        return station;
    }
};

TEST_F(MulticastHealthTest, SilenceIsAnsweredOncePerSilence) {
    NetworkMonitor monitor(key, test::freePorts());
    monitor.setSightingsForTests({heard(21s)}, {});
    monitor.checkMulticastHealth();  // not running: nothing
    EXPECT_EQ(rebuilds(monitor), 0u);

    monitor.start();
    monitor.setSightingsForTests({heard(20s)}, {});
    monitor.checkMulticastHealth();
    EXPECT_EQ(rebuilds(monitor), 0u);
    monitor.setSightingsForTests({heard(600s)}, {});
    monitor.checkMulticastHealth();
    EXPECT_EQ(rebuilds(monitor), 0u);

    const auto silent = heard(21s);
    monitor.setSightingsForTests({silent}, {});
    monitor.checkMulticastHealth();
    ASSERT_EQ(rebuilds(monitor), 1u);
    EXPECT_EQ(texts(monitor).back(), "Überwachung gestartet auf Ethernet eth0 10.0.0.0/24");
    EXPECT_NE(std::find(texts(monitor).begin(), texts(monitor).end(),
                        "MA-Net seit 21 s verstummt – Empfang wird neu aufgebaut"),
              texts(monitor).end());
    EXPECT_TRUE(monitor.isRunning());

    fake.advance(130s);  // the same silence, past the spacing: answered already
    monitor.setSightingsForTests({silent}, {});
    monitor.checkMulticastHealth();
    EXPECT_EQ(rebuilds(monitor), 1u);

    monitor.setSightingsForTests({heard(25s)}, {});  // heard again, then silent anew
    monitor.checkMulticastHealth();
    EXPECT_EQ(rebuilds(monitor), 2u);
    fake.advance(60s);
    monitor.setSightingsForTests({heard(30s)}, {});  // a third silence within 120 s of the rebuild
    monitor.checkMulticastHealth();
    EXPECT_EQ(rebuilds(monitor), 2u);
    monitor.stop();
}

}  // namespace
}  // namespace qv
