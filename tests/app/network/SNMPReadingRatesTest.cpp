// Port rates, multicast rates and discard counters from two readings of one device.
#include "Quorvantis/network/NetworkMonitor.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

const Clock::WallTime rateStart = Clock::WallTime{} + std::chrono::hours(24 * 365 * 30);

SwitchStatus::Port ratePort(std::int64_t index, bool up, std::uint64_t in, std::uint64_t out, Clock::Duration at,
                            int speedMbit = 1000) {
    SwitchStatus::Port port(index, "p" + std::to_string(index), "", up, true, speedMbit, in, out, 0);
    port.countersTime = rateStart + at;
    return port;
}

SwitchStatus rateReading(double uptime, Clock::Duration at, std::vector<SwitchStatus::Port> ports, bool hc = false) {
    SwitchStatus status;
    status.uptime = uptime;
    status.time = rateStart + at;
    status.ports = std::move(ports);
    status.usesHC = hc;
    return status;
}

struct TrafficCase {
    const char* what;
    double uptimeBefore, uptimeNow;
    std::uint64_t inBefore, inNow;
    Clock::Duration gap;
    bool hc;
    int speedMbit;
    std::optional<double> inBps;  // none: the previous entry (1, 1) stays
};

TEST(SNMPReadingRatesTest, TrafficRatesWrapsResetsAndRestarts) {
    const TrafficCase cases[] = {
        {"plain", 600, 610, 1000, 2000, 10s, true, 1000, 800.0},
        {"32-bit wrap", 600, 610, 4294967000ull, 200, 10s, false, 1000, 396.8},
        {"wrap with 64-bit counters", 600, 610, 4294967000ull, 200, 10s, true, 1000, std::nullopt},
        {"previous counter beyond 32 bits", 600, 610, 5000000000ull, 200, 10s, false, 1000, std::nullopt},
        {"counter drop with unknown uptime is a reset", 0, 0, 4294967000ull, 200, 10s, false, 1000, std::nullopt},
        {"cleared counters are no wrap", 600, 610, 1000000, 50, 10s, false, 1000, std::nullopt},
        {"restart", 86400, 30, 1000, 2000, 10s, true, 1000, std::nullopt},
        {"uptime unknown now: no restart", 600, 0, 1000, 2000, 10s, true, 1000, 800.0},
        {"gap under a second counts as one", 600, 610, 1000, 1100, 400ms, true, 1000, 800.0},
        {"counter time not newer", 600, 610, 1000, 2000, 0s, true, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto before = rateReading(c.uptimeBefore, 0s, {ratePort(1, true, c.inBefore, 0, 0s, c.speedMbit)}, c.hc);
        const auto now = rateReading(c.uptimeNow, c.gap + 1ms, {ratePort(1, true, c.inNow, 0, c.gap, c.speedMbit)}, c.hc);
        DeviceState state;
        state.portRates[1] = {1, 1};
        NetworkMonitor::updateRates(state, now, before);
        if (c.inBps)
            EXPECT_NEAR(state.portRates.at(1).first, *c.inBps, 1e-9) << c.what;
        else
            EXPECT_EQ(state.portRates.at(1), (std::pair<double, double>{1, 1})) << c.what;
    }
}

TEST(SNMPReadingRatesTest, DownPortsDuplicatesAndMulticast) {
    auto before = rateReading(600, 0s, {ratePort(1, true, 100, 100, 0s), ratePort(2, true, 100, 100, 0s),
                                        ratePort(3, true, 5000, 0, 0s)});
    before.aggregates = {ratePort(3, true, 0, 0, 0s)};  // the port listed first is compared
    before.ports[0].inMulticast = 100;
    before.ports[0].multicastTime = rateStart;
    before.ports[1].inMulticast = 100;
    before.ports[1].multicastTime = rateStart;
    auto now = rateReading(610, 10s, {ratePort(1, true, 100, 100, 10s), ratePort(2, false, 100, 100, 0s),
                                      ratePort(3, true, 6000, 0, 10s)});
    now.ports[0].inMulticast = 600;
    now.ports[0].multicastTime = rateStart + 10s;
    now.ports[1].multicastTime = rateStart + 10s;  // both counters 0: no multicast rate
    DeviceState state;
    state.portRates[2] = {5, 5};
    state.multicastRates[2] = {7, 7};
    NetworkMonitor::updateRates(state, now, before);
    EXPECT_EQ(state.portRates.count(2), 0u);  // down and no newer counters
    EXPECT_EQ(state.multicastRates.at(2), (std::pair<double, double>{7, 7}));
    EXPECT_EQ(state.multicastRates.at(1), (std::pair<double, double>{50, 0}));
    EXPECT_DOUBLE_EQ(state.portRates.at(3).first, 800);
}

TEST(SNMPReadingRatesTest, DiscardsCarryOverAndRates) {
    auto port = [](bool up, std::optional<std::uint64_t> in, std::optional<std::uint64_t> out,
                   std::optional<Clock::Duration> at) {
        auto p = ratePort(1, up, 0, 0, 0s);
        p.inDiscards = in;
        p.outDiscards = out;
        if (at) p.discardsTime = rateStart + *at;
        return p;
    };
    auto first = rateReading(600, 0s, {port(true, 100, 50, 0s)});
    auto second = rateReading(660, 60s, {port(true, 160, 50, 60s)});
    NetworkMonitor::carryDiscards(second, first);
    EXPECT_EQ(second.ports[0].discardsPerMin, 60.0);
    auto third = rateReading(690, 90s, {port(true, 160, 50, 90s)});
    NetworkMonitor::carryDiscards(third, second);
    EXPECT_EQ(third.ports[0].discardsPerMin, 0.0);
    auto quick = rateReading(700, 100s, {port(true, std::nullopt, std::nullopt, std::nullopt)});
    NetworkMonitor::carryDiscards(quick, third);
    EXPECT_EQ(quick.ports[0].inDiscards, 160u);
    EXPECT_EQ(quick.ports[0].discardsTime, rateStart + 90s);
    EXPECT_EQ(quick.ports[0].discardsPerMin, 0.0);
    auto fell = rateReading(720, 120s, {port(true, 10, 50, 120s)});
    NetworkMonitor::carryDiscards(fell, third);
    EXPECT_FALSE(fell.ports[0].discardsPerMin.has_value());
    auto soon = rateReading(700, 90500ms, {port(true, 161, 50, 90500ms)});
    NetworkMonitor::carryDiscards(soon, third);
    EXPECT_EQ(soon.ports[0].discardsPerMin, 60.0);  // half a second counts as one
    auto down = rateReading(700, 100s, {port(false, 170, 50, 100s)});
    NetworkMonitor::carryDiscards(down, third);
    EXPECT_FALSE(down.ports[0].inDiscards.has_value());
    EXPECT_FALSE(down.ports[0].discardsTime.has_value());

    auto reset = rateReading(700, 100s, {port(true, 1, 1, 100s), port(true, 2, 2, 50s)});
    reset.ports[0].discardsPerMin = 3;
    NetworkMonitor::resetDiscards(reset);
    EXPECT_EQ(reset.ports[0].inDiscards, 1u);
    EXPECT_FALSE(reset.ports[0].discardsPerMin.has_value());
    EXPECT_FALSE(reset.ports[1].inDiscards.has_value());

    // A restart for discards needs no known uptime now, unlike the restart for rates.
    const auto before = rateReading(600, 0s, {});
    const auto after = rateReading(0, 10s, {});
    EXPECT_TRUE(NetworkMonitor::restartedForDiscards(after, before));
    EXPECT_FALSE(NetworkMonitor::restartedForRates(after, before));
}

}  // namespace
}  // namespace qv
