// Random sequences of raise-or-clear calls, ticks, quiet endings, acknowledgements, maintenance
// and silenced devices (fixed seed): the store's invariants hold after every step.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthPropertyTest : public HealthFixture {
protected:
    void expectInvariants(int step) {
        std::set<std::string> keys;
        for (const auto& p : health->problems()) {
            ASSERT_TRUE(keys.insert(p.id).second) << "two open problems under " << p.id << " at step " << step;
            ASSERT_FALSE(p.end.has_value()) << step;
        }
        const auto& open = health->problems();
        for (std::size_t i = 1; i < open.size(); ++i) {
            const bool ordered = open[i - 1].severity > open[i].severity ||
                                 (open[i - 1].severity == open[i].severity && open[i - 1].start <= open[i].start);
            ASSERT_TRUE(ordered) << "open list out of order at step " << step;
        }
        ASSERT_LE(health->resolved().size(), NetHealth::maxResolved) << step;
        for (const auto& p : health->resolved()) ASSERT_TRUE(p.end.has_value()) << step;
    }
};

TEST_F(NetHealthPropertyTest, RandomCallsKeepOneOpenProblemPerKeyAndAtMost300Resolved) {
    std::vector<NetDevice> devices;
    for (int i = 1; i <= 4; ++i) devices.push_back(addDevice(i, "Gerät " + std::to_string(i), "10.0.0." + std::to_string(i),
                                                           i == 1 ? NetDeviceRole::networkSwitch : NetDeviceRole::node,
                                                           i == 1 ? std::nullopt : std::optional<std::string>(devices[0].id)));
    const std::vector<std::string> prefixes{"off/", "lat/", "loss/", "port/", "ups/", "drop/"};
    std::mt19937 random(20261217);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int closed = 0;
    std::optional<NetProblem> newest;
    NetHealth::dryRun = true;  // the file is not the subject here, and writing it 1,000 times is slow
    for (int step = 0; step < 6000; ++step) {
        const int action = pick(20);
        const auto& device = devices[pick(static_cast<int>(devices.size()))];
        if (action < 12) {
            ProblemCall call;
            call.key = prefixes[pick(static_cast<int>(prefixes.size()))] + device.id;
            call.active = pick(2) == 0;
            if (pick(4) != 0) call.device = ProblemDevice{device.id, device.name, pick(30) != 0};
            call.severity = static_cast<NetSeverity>(pick(5));
            call.delay = pick(3) * 5;
            call.recovery = pick(3) * 2;
            call.text = [n = pick(3)] { return "Text " + std::to_string(n); };
            if (pick(3) == 0) call.cleared = "wieder da {dauer}";
            health->set(call);
        } else if (action < 14) {
            setOnline(device, pick(2) == 0);
        } else if (action < 16) {
            health->tick();
        } else if (action == 16 && !health->problems().empty()) {
            const auto& p = health->problems()[static_cast<std::size_t>(pick(static_cast<int>(health->problems().size())))];
            health->endQuietly(p.id, "beendet", pick(2) ? std::optional<std::string>("off/" + device.id) : std::nullopt);
        } else if (action == 17 && !health->problems().empty()) {
            health->acknowledge(health->problems().front().id, "ok");
        } else if (action == 18) {
            health->setMaintenance(device.id, pick(2) ? std::optional(fake.now() + std::chrono::seconds(20)) : std::nullopt);
        } else {
            wait(pick(8));
        }
        if (!health->resolved().empty() && health->resolved().front() != newest) {
            newest = health->resolved().front();
            ++closed;
        }
        expectInvariants(step);
        if (HasFatalFailure()) return;
    }
    NetHealth::dryRun = false;
    // The sequence was long enough to fill and cap the resolved list.
    EXPECT_GT(closed, 300);
    EXPECT_EQ(health->resolved().size(), NetHealth::maxResolved);
}

}  // namespace
}  // namespace qv::test
