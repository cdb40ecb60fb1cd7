// The simulator's packets, read back with an independent reader: layout per version, names,
// modules and the effects of every fault switch.
#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardPacketReader.h"

namespace qv {
namespace {

using Unit = TovrelindaxSimulator::Unit;
namespace board = qvtest::board;

constexpr double t = 100.0;

Unit preset(int index, TovrelindaxSimulator::Faults faults = {}) {
    auto unit = TovrelindaxSimulator::presets().at(index);
    unit.faults = faults;
    return unit;
}

board::Answer answerOf(const Unit& unit, std::uint32_t id = 42) {
    const auto bytes = TovrelindaxSimulator::monitoringPacket(unit, id, t);
    auto answer = board::answer(bytes, unit.udpVersion == 1 ? 2 : 4);
    EXPECT_EQ(answer.prefix, bytes.size()) << "the prefix counts the whole answer";
    EXPECT_EQ(answer.leftOver, 0u) << "nothing follows the final byte";
    return answer;
}

TEST(TovrelindaxSimPackets, PresetsAreTheThreeReadyMadeBoards) {
    const auto& presets = TovrelindaxSimulator::presets();
    ASSERT_EQ(presets.size(), 3u);
    struct Row {
        const char* id;
        const char* name;
        const char* location;
        int channels, version;
    };
    const Row rows[] = {{"b827eb510072", "SIM N93rx FOH", "Bühne links", 72, 3},
                        {"b827eb510024", "SIM N39 Bühne", "Bühne rechts", 24, 2},
                        {"b827eb510001", "SIM N39 alt", "Dimmerstadt", 24, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(presets[i].id(), rows[i].id);
        EXPECT_EQ(presets[i].name, rows[i].name);
        EXPECT_EQ(presets[i].location, rows[i].location);
        EXPECT_EQ(presets[i].channels, rows[i].channels);
        EXPECT_EQ(presets[i].udpVersion, rows[i].version);
        EXPECT_EQ(presets[i].faults, TovrelindaxSimulator::Faults{});
    }
}

TEST(TovrelindaxSimPackets, AnnouncementCarriesTheBoardAndItsSupply) {
    const auto a = board::announcement(TovrelindaxSimulator::pingPacket(preset(0), 1'700'000'000, t));
    EXPECT_EQ(a.version, 3);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.mac, (std::vector<std::uint8_t>{0xB8, 0x27, 0xEB, 0x51, 0x00, 0x72}));
    EXPECT_EQ(a.ipv4, "127.0.0.1");
    EXPECT_EQ(a.system, "Simulator");
    EXPECT_EQ(a.group, "Licht");
    EXPECT_EQ(a.name, "SIM N93rx FOH");
    EXPECT_EQ(a.stage, "Mainstage");
    EXPECT_EQ(a.location, "Bühne links");
    EXPECT_EQ(a.systemName, "Tovrelindax");
    EXPECT_EQ(a.buildVersion, "N93rx sim");
    EXPECT_EQ(a.hostname, "kelvrack510072");
    EXPECT_TRUE(a.onMains);
    EXPECT_EQ(a.overallStatus, 1u);
    EXPECT_EQ(a.batteryLevel, 98u);
    EXPECT_EQ(a.mccb, 1u);
    EXPECT_EQ(a.leftOver, 0u);
    ASSERT_EQ(a.voltageLL.size(), 3u);
    EXPECT_NEAR(a.voltageLL[0], 398.6, 2.0);
    EXPECT_EQ(board::announcement(TovrelindaxSimulator::pingPacket(preset(2), 0, t)).version, 1)
        << "only the version field differs";
}

TEST(TovrelindaxSimPackets, AnswerLayoutFollowsTheVersion) {
    struct Row {
        int preset;
        int version;
        std::size_t modules;
        int hazer, wall;
        std::vector<std::string> firstConnectors;
    };
    const Row rows[] = {{0, 3, 3, 27, 40, {"1-6", "7-12", "13-18", "19-24"}},
                        {1, 2, 1, 6, 10, {"1-6", "7-12", "13-18", "19-24"}},
                        {2, 1, 1, 6, 10, {"1-6", "7-12", "13-18", "19-24"}}};
    for (const auto& row : rows) {
        const auto unit = preset(row.preset);
        const auto a = answerOf(unit, 0xA1B2C3D4);
        SCOPED_TRACE(unit.name);
        EXPECT_EQ(a.version, row.version);
        EXPECT_EQ(a.type, 7);
        EXPECT_EQ(a.commandID, 0xA1B2C3D4u);
        ASSERT_EQ(a.channels.size(), static_cast<std::size_t>(unit.channels));
        EXPECT_EQ(a.channels[0].name, "Spot SL 1");
        EXPECT_EQ(a.channels[1].name, "Spot SL 2");
        EXPECT_EQ(a.channels[1].ledFlags, 1) << "channel 2 is locating";
        EXPECT_EQ(a.channels[12].name, "Blinder Truss");
        EXPECT_EQ(a.channels[row.hazer - 1].name, "Hazer");
        EXPECT_EQ(a.channels[row.wall - 1].name, "LED Wall 1");
        EXPECT_EQ(a.channels[2].name, "Kanal 3");
        for (std::size_t i = 8; i < a.channels.size(); i += 9) {
            EXPECT_EQ(a.channels[i].current.value(), 0.0) << "channel " << i + 1;
            EXPECT_EQ(a.channels[i].current.status, 1) << "channel " << i + 1;
        }
        EXPECT_EQ(a.sourceName, row.version >= 2 ? "Generator 1" : "");
        EXPECT_EQ(a.generator.size(), row.version >= 2 ? 9u : 0u);
        ASSERT_EQ(a.breakers.size(), 7u);
        EXPECT_EQ(a.breakers[1].name, "Emergency Stop");
        ASSERT_EQ(a.inputs.size(), 12u);
        EXPECT_EQ(a.inputs[6].name, "L1 Current");
        ASSERT_EQ(a.modules.size(), row.modules);
        EXPECT_EQ(a.modules[0].name, "Modul 1");
        EXPECT_EQ(a.modules[0].connectors, row.firstConnectors);
        if (row.modules == 3) EXPECT_EQ(a.modules[2].connectors[1], "55-60");
        for (const auto& input : a.inputs) EXPECT_EQ(input.block.status, 1) << input.name << " is normal without faults";
    }
}

TEST(TovrelindaxSimPackets, ChannelNumbersStayWithinOneByte) {
    auto unit = preset(0);
    unit.channels = 400;
    EXPECT_EQ(answerOf(unit).channels.size(), 255u);
    unit.channels = 0;
    EXPECT_EQ(answerOf(unit).channels.size(), 1u);
}

TEST(TovrelindaxSimPackets, FaultsShowInTheAnswer) {
    using F = TovrelindaxSimulator::Faults;
    {
        SCOPED_TRACE("overload");
        const auto a = answerOf(preset(0, F{.overload = true}));
        EXPECT_EQ(a.channels[12].current.status, 3);
        EXPECT_NEAR(a.channels[12].current.value(), 17.4, 0.31);
        const auto plain = TovrelindaxSimulator::inputCurrents(preset(0), t)[0];
        EXPECT_NEAR(a.input("L1 Current").block.value(), plain + 14.4, 1e-3);
    }
    {
        SCOPED_TRACE("tripped");
        const auto a = answerOf(preset(0, F{.tripped = true}));
        EXPECT_EQ(a.channels[26].current.status, 2);
        EXPECT_EQ(a.channels[26].current.value(), 0.0);
        EXPECT_EQ(a.channels[26].relay.value(), 0.0);
        EXPECT_EQ(a.channels[25].current.status, 1);
    }
    {
        SCOPED_TRACE("residual");
        const auto a = answerOf(preset(1, F{.residual = true}));
        EXPECT_EQ(a.channels[9].residual.status, 3);
        EXPECT_NEAR(a.channels[9].residual.value(), 0.021, 0.0021);
        EXPECT_EQ(a.channels[8].residual.status, 1);
    }
    {
        SCOPED_TRACE("undervoltage");
        const auto a = answerOf(preset(2, F{.undervoltage = true}));
        EXPECT_EQ(a.input("L2 Voltage").block.status, 2);
        EXPECT_LT(a.input("L2 Voltage").block.value(), 207.0);
        EXPECT_EQ(a.input("L1 Voltage").block.status, 1);
    }
    {
        SCOPED_TRACE("emergency stop with overload and tripped");
        const auto a = answerOf(preset(0, F{.overload = true, .tripped = true, .emergencyStop = true}));
        for (const auto& channel : a.channels) {
            EXPECT_EQ(channel.current.status, 2) << channel.number;
            EXPECT_EQ(channel.voltage.value(), 0.0) << channel.number;
        }
        EXPECT_EQ(a.breaker("Emergency Stop").block.status, 3);
        EXPECT_EQ(a.breaker("Emergency Stop").block.value(), 1.0);
        const auto ping = board::announcement(TovrelindaxSimulator::pingPacket(preset(0, F{.emergencyStop = true}), 0, t));
        EXPECT_EQ(ping.overallStatus, 2u);
        EXPECT_EQ(ping.mccb, 0u);
    }
    {
        SCOPED_TRACE("tripped with overload");
        const auto a = answerOf(preset(0, F{.overload = true, .tripped = true}));
        EXPECT_EQ(a.channels[26].current.status, 2);
        EXPECT_EQ(a.channels[12].current.status, 3);
    }
    {
        SCOPED_TRACE("on battery");
        const auto a = answerOf(preset(1, F{.onBattery = true}));
        EXPECT_EQ(a.breaker("Battery Level").block.value(), 71.0);
        EXPECT_EQ(a.breaker("Remaining Battery").block.value(), 1800.0);
        const auto ping = board::announcement(TovrelindaxSimulator::pingPacket(preset(1, F{.onBattery = true}), 0, t));
        EXPECT_FALSE(ping.onMains);
        EXPECT_EQ(ping.remaining, 1800u);
        EXPECT_EQ(ping.batteryLevel, 71u);
    }
}

}  // namespace
}  // namespace qv
