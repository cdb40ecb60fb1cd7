// Readings of power boards and the two text forms of a reading.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "tests/support/BoardReadings.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerReading.h"
#include "platform/Clock.h"

namespace PowerFormat = qv::PowerFormat;
using qv::PowerReading;
using qv::PowerUnitMode;

namespace {

const double boardInfinity = std::numeric_limits<double>::infinity();

struct BoardReadingTest : ::testing::Test {
    qv::FakeClock fake;
    qv::ScopedClock scoped{fake};

    qv::TovrelindaxStore::RackState board(std::vector<double> announced,
                                          std::optional<std::map<std::string, double>> inputs, double age = 1) {
        qv::TovrelindaxStore::RackState state;
        state.rack.mac = "00:11:22:33:44:55";
        state.rack.currents = std::move(announced);
        state.rack.lastSeen = fake.now() - qv::fromSeconds(age);
        if (inputs) state.data = qv::test::boardReading(*inputs);
        return state;
    }
};

}  // namespace

TEST_F(BoardReadingTest, CurrentsVoltagesAndPowerFactor) {
    using Inputs = std::map<std::string, double>;
    const Inputs volts{{"L1_Voltage", 230}, {"L2_Voltage", 230}, {"L3_Voltage", 230}};
    auto with = [&](Inputs more) {
        Inputs all = volts;
        all.insert(more.begin(), more.end());
        return all;
    };
    struct Case {
        const char* what;
        std::vector<double> announced;
        std::optional<Inputs> inputs;
        std::optional<PowerReading> reading;
    };
    const Case cases[] = {
        {"no monitoring data", {10, 20, 30}, std::nullopt, PowerReading{std::nullopt, {10, 20, 30}, false}},
        {"two announced", {10, 20}, std::nullopt, PowerReading{std::nullopt, {10, 20, 0}, false}},
        {"measured current wins", {10, 20, 30}, Inputs{{"L2_Current", 25}}, PowerReading{std::nullopt, {10, 25, 30}, false}},
        {"negative factor", {10, 10, 10}, with({{"Mains_PF", -0.95}}), PowerReading{0.95 * 6900, {10, 10, 10}, false}},
        {"factor 0", {10, 10, 10}, with({{"Mains_PF", 0}}), PowerReading{6900, {10, 10, 10}, true}},
        {"factor 1.2", {10, 10, 10}, with({{"Mains_PF", 1.2}}), PowerReading{6900, {10, 10, 10}, true}},
        {"only L1 voltage", {10, 10, 10}, Inputs{{"L1_Voltage", 240}, {"Mains_PF", 1}},
         PowerReading{2400 + 2300 + 2300, {10, 10, 10}, false}},
        // Values that are not finite are no reading of their own.
        {"infinite input current", {10, 20, 30}, Inputs{{"L1_Current", boardInfinity}},
         PowerReading{std::nullopt, {10, 20, 30}, false}},
        {"NaN factor", {10, 10, 10}, with({{"Mains_PF", std::nan("")}}), PowerReading{6900, {10, 10, 10}, true}},
        {"infinite announced current", {10, boardInfinity, 30}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reading = qv::PowerReadings::rack(board(c.announced, c.inputs));
        ASSERT_EQ(reading.has_value(), c.reading.has_value()) << c.what;
        if (!reading) continue;
        EXPECT_EQ(reading->amps, c.reading->amps) << c.what;
        EXPECT_EQ(reading->estimated, c.reading->estimated) << c.what;
        ASSERT_EQ(reading->watts.has_value(), c.reading->watts.has_value()) << c.what;
        if (reading->watts) EXPECT_NEAR(*reading->watts, *c.reading->watts, 1e-6) << c.what;
    }
}

TEST_F(BoardReadingTest, ABoardHeardTenSecondsAgoHasNoReading) {
    EXPECT_TRUE(qv::PowerReadings::rack(board({1, 2, 3}, std::map<std::string, double>{}, 9.9)));
    EXPECT_FALSE(qv::PowerReadings::rack(board({1, 2, 3}, std::map<std::string, double>{}, 10)));
}

TEST(MeterReading, OnlyOnlineMetersAndOnlyFiniteCurrents) {
    qv::Device device;
    device.name = "Bühne";
    auto monitor = qv::DeviceMonitor::make(device);
    EXPECT_FALSE(qv::PowerReadings::meter(*monitor));  // idle

    struct Case {
        const char* what;
        qv::MeterValues values;
        std::optional<PowerReading> reading;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"all", {{19026, 40000}, {19012, 60.2}, {19014, 62.4}, {19016, 58.0}}, PowerReading{40000, {60.2, 62.4, 58.0}, false}},
        {"no power, no L3", {{19012, 60.2}, {19014, 62.4}}, PowerReading{std::nullopt, {60.2, 62.4, 0}, false}},
        {"power not a number", {{19026, nan}, {19012, 1}, {19014, 2}, {19016, 3}}, PowerReading{std::nullopt, {1, 2, 3}, false}},
        {"current not finite", {{19026, 1000}, {19012, 1}, {19014, boardInfinity}, {19016, 3}}, std::nullopt},
    };
    for (const auto& c : cases) {
        monitor->applyValues(c.values, qv::clock().now(), 0.01);
        EXPECT_EQ(qv::PowerReadings::meter(*monitor), c.reading) << c.what;
    }
    EXPECT_EQ(PowerFormat::primary(qv::PowerReadings::meter(*monitor), PowerUnitMode::kw), "–");
}

TEST(PowerFormat, PrimaryAndSecondaryInBothModes) {
    const PowerReading noPower{std::nullopt, {60.2, 62.4, 58.0}, false};
    const PowerReading estimated{12345, {20, 21, 19}, true};
    struct Case {
        std::optional<PowerReading> reading;
        PowerUnitMode mode;
        std::string primary, secondary;
    };
    const Case cases[] = {
        {std::nullopt, PowerUnitMode::kw, "–", ""},
        {std::nullopt, PowerUnitMode::amps, "–", ""},
        {noPower, PowerUnitMode::kw, "62 A", "max. 62 A je Phase"},
        {noPower, PowerUnitMode::amps, "62 A", ""},
        {estimated, PowerUnitMode::amps, "21 A", PowerFormat::primary(estimated, PowerUnitMode::kw)},
        {estimated, PowerUnitMode::kw, PowerFormat::primary(estimated, PowerUnitMode::kw), "max. 21 A je Phase"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PowerFormat::primary(c.reading, c.mode), c.primary);
        EXPECT_EQ(PowerFormat::secondary(c.reading, c.mode), c.secondary);
    }
    EXPECT_EQ(PowerFormat::primary(estimated, PowerUnitMode::kw).rfind("≈ ", 0), 0u);
}

TEST(ConnectorRemote, MirrorStateRoundTripsAndRefusesPartialEntries) {
    qv::ConnectorRemoteState state{{{"meter:A", {"cee63", 63}}, {"rack:X", {"custom", 250}}}};
    const auto back = qv::ConnectorRemoteState::fromJSON(state.toJSON());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries, state.entries);
    EXPECT_FALSE(qv::ConnectorRemoteState::fromJSON(nlohmann::json::parse(R"({"entries":{"meter:A":{"amps":63}}})")));

    qv::ConnectorStore store;
    store.applyRemote(state);
    EXPECT_EQ(store.rating("rack:X")->name, "250 A");
}
