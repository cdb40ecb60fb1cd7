#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

namespace qv {
namespace {

std::optional<ModbusError> readFailure(DemoDevice& device, std::uint16_t address, std::uint16_t count) {
    try {
        device.readRegisters(3, address, count);
    } catch (const ModbusError& error) {
        return error;
    }
    return std::nullopt;
}

MeterValues mainBlock(DemoDevice& device) {
    return JanitzaRegisterMap::decode(device.readRegisters(3, 19000, 122));
}

MeterValues extendedBlocks(DemoDevice& device) {
    MeterValues values;
    for (const auto& [start, count] : JanitzaRegisterMap::extendedBlocks)
        values.merge(JanitzaRegisterMap::decodeBlock(
            device.readRegisters(3, static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(count)), start));
    return values;
}

// Simulation time stands still unless a test moves it.
class DemoDeviceTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock use{fake};
    DemoDevice device;
};

TEST_F(DemoDeviceTest, ReadsInsideTheBlocksAnswerOthersFailWithException2) {
    struct Case {
        std::uint16_t address;
        std::uint16_t count;
        bool answered;
    };
    const Case cases[] = {
        {19000, 122, true}, {19050, 2, true},   {19120, 2, true},   {19121, 2, false}, {19000, 123, false},
        {18998, 4, false},  {802, 2, false},    {0, 1, false},      {800, 100, true},  {900, 42, true},
        {10085, 6, true},   {10873, 4, true},   {11631, 12, true},  {800, 125, true},  {11632, 2, false},
    };
    for (const Case& c : cases) {
        const auto error = readFailure(device, c.address, c.count);
        if (c.answered) {
            EXPECT_FALSE(error) << c.address << "/" << c.count;
            EXPECT_EQ(device.readRegisters(4, c.address, c.count).size(), c.count) << c.address << "/" << c.count;
        } else {
            ASSERT_TRUE(error) << c.address << "/" << c.count;
            EXPECT_EQ(*error, ModbusError::exception(2));
            EXPECT_STREQ(error->what(), "Modbus-Exception 2: Ungültige Registeradresse");
        }
    }
}

TEST_F(DemoDeviceTest, MainBlockHoldsPlausibleValuesInBlockOrder) {
    const MeterValues v = mainBlock(device);
    ASSERT_EQ(v.size(), 61u);
    EXPECT_EQ(v.at(19052), 1.0);  // rotating field
    for (int a : {19000, 19002, 19004}) EXPECT_NEAR(v.at(a), 230, 3.0) << a;
    for (int a : {19006, 19008, 19010}) EXPECT_NEAR(v.at(a), 230 * std::sqrt(3.0), 6.0) << a;
    EXPECT_NEAR(v.at(19050), 50, 0.03);
    // Sums, energies as drawn from the grid, nothing delivered or capacitive.
    for (int sum : {19026, 19034, 19042, 19060, 19084, 19092})
        EXPECT_NEAR(v.at(sum), v.at(sum - 6) + v.at(sum - 4) + v.at(sum - 2), 0.01 * v.at(sum)) << sum;
    for (int i = 0; i < 8; i += 2) {
        EXPECT_EQ(v.at(19062 + i), v.at(19054 + i));
        EXPECT_EQ(v.at(19094 + i), v.at(19086 + i));
        EXPECT_EQ(v.at(19070 + i), 0.0);
        EXPECT_EQ(v.at(19102 + i), 0.0);
    }
    // Counters stand at their start values while no time has passed.
    EXPECT_FLOAT_EQ(v.at(19054), 1234567);
    EXPECT_FLOAT_EQ(v.at(19078), 1402117);
    EXPECT_FLOAT_EQ(v.at(19086), 210455);
    for (int i = 0; i < 3; ++i) {
        const double pf = v.at(19044 + 2 * i);
        EXPECT_GE(pf, 0.9);
        EXPECT_LE(pf, 0.96);
        EXPECT_NEAR(v.at(19020 + 2 * i), v.at(19028 + 2 * i) * pf, 0.01 * v.at(19028 + 2 * i));
        EXPECT_NEAR(v.at(19110 + 2 * i), 2.1, 0.15 + 1e-6);
        EXPECT_NEAR(v.at(19116 + 2 * i), 8.5 + 1.7 * i, 0.6 + 1e-6);
    }
}

TEST_F(DemoDeviceTest, ShortReadsReturnTheirSliceAndStillAdvanceTheCounters) {
    const auto frequency = device.readRegisters(3, 19050, 2);
    ASSERT_EQ(frequency.size(), 2u);
    EXPECT_NEAR(JanitzaRegisterMap::decodeBlock(frequency, 19050).at(19050), 50, 0.03);

    const double before = mainBlock(device).at(19054);
    fake.advance(std::chrono::hours(1));
    device.readRegisters(3, 19050, 2);  // integrates the hour at this read's power
    const double after = mainBlock(device).at(19054);
    EXPECT_GT(after - before, 1000) << "an hour at several kW adds kWh";
}

TEST_F(DemoDeviceTest, EnergyGrowsByPowerTimesTime) {
    mainBlock(device);
    const MeterValues start = mainBlock(device);
    fake.advance(std::chrono::hours(1));
    const MeterValues later = mainBlock(device);
    // The hour is integrated at the powers of the later read.
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_NEAR(later.at(19054 + 2 * phase) - start.at(19054 + 2 * phase), later.at(19020 + 2 * phase), 0.5);
        EXPECT_NEAR(later.at(19078 + 2 * phase) - start.at(19078 + 2 * phase), later.at(19028 + 2 * phase), 0.5);
        EXPECT_NEAR(later.at(19086 + 2 * phase) - start.at(19086 + 2 * phase), later.at(19036 + 2 * phase), 0.5);
    }
}

TEST_F(DemoDeviceTest, FaultsShapeTheValues) {
    struct Case {
        const char* name;
        DemoDevice::Faults faults;
        std::function<void(const MeterValues&)> check;
    };
    const double sqrt3half = std::sqrt(3.0) / 2;
    const Case cases[] = {
        {"none", {}, [](const MeterValues& v) { EXPECT_NEAR(v.at(19012), 32 * 0.65, 0.41); }},
        {"phase loss", {.phaseLoss = true},
         [&](const MeterValues& v) {
             EXPECT_GE(v.at(19004), 0.0);
             EXPECT_LE(v.at(19004), 0.5);
             EXPECT_EQ(v.at(19016), 0.0);
             EXPECT_EQ(v.at(19024), 0.0);
             // The dead phase keeps up to 0.5 V, and the line voltages carry their own noise.
             EXPECT_NEAR(v.at(19008), v.at(19002) * sqrt3half, 0.5 * sqrt3half + 0.2 + 1e-3);
             EXPECT_NEAR(v.at(19010), v.at(19000) * sqrt3half, 0.5 * sqrt3half + 0.2 + 1e-3);
         }},
        {"undervoltage", {.undervoltage = true},
         [](const MeterValues& v) {
             for (int a : {19000, 19002, 19004}) EXPECT_NEAR(v.at(a), 198, 3.0);
         }},
        {"overload and unbalance", {.overload = true, .unbalance = true},
         [](const MeterValues& v) {
             EXPECT_NEAR(v.at(19012), 32 * 0.65 * 2.1 * 2.4, 0.4 * 2.1 * 2.4 + 0.01);
             EXPECT_NEAR(v.at(19014), 32 * 0.65 * 0.86 * 2.1 * 0.3, 0.4 * 2.1 * 0.3 + 0.01);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.setFaults(c.faults);
        EXPECT_EQ(device.faults(), c.faults);
        c.check(mainBlock(device));
    }
}

TEST_F(DemoDeviceTest, ExtendedBlocksGiveConsistentSymmetricalComponents) {
    mainBlock(device);
    MeterValues v = extendedBlocks(device);
    for (int empty : {800, 814, 898, 10087, 10089}) EXPECT_EQ(v.at(empty), 0.0) << empty;
    EXPECT_EQ(v.at(10085), 0.0);
    EXPECT_FLOAT_EQ(v.at(10873), 0.012f);
    EXPECT_FLOAT_EQ(v.at(10875), 0.004f);
    EXPECT_EQ(v.at(938), 1.0);
    EXPECT_EQ(v.at(940), 50.0);
    EXPECT_NEAR(v.at(11631), 1.41, 0.0101);
    EXPECT_NEAR(v.at(11641), 1.6, 0.0501);
    EXPECT_GT(v.at(826), 0.9);
    EXPECT_LT(v.at(826), 0.96);

    // The sequence values agree with the phasors the meter lists.
    using C = std::complex<double>;
    const C alpha = std::polar(1.0, 2 * M_PI / 3);
    auto sequences = [&](const JanitzaRegisterMap::Phasors& p) {
        C x[3];
        for (int i = 0; i < 3; ++i) x[i] = C(v.at(p.re[i]), v.at(p.im[i]));
        return std::array<double, 3>{std::abs(x[0] + x[1] + x[2]) / 3,
                                     std::abs(x[0] + alpha * alpha * x[1] + alpha * x[2]) / 3,
                                     std::abs(x[0] + alpha * x[1] + alpha * alpha * x[2]) / 3};
    };
    const auto u = sequences(JanitzaRegisterMap::voltagePhasors);
    EXPECT_NEAR(v.at(802), u[0], 0.01);
    EXPECT_NEAR(v.at(804), u[1], 0.01);
    EXPECT_NEAR(v.at(806), u[2], 0.01);
    const auto i = sequences(JanitzaRegisterMap::currentPhasors);
    EXPECT_NEAR(v.at(920), i[0], 0.01);
    EXPECT_NEAR(v.at(922), i[1], 0.01);
    EXPECT_NEAR(v.at(924), i[2], 0.01);

    // The derived ratios: a displacement of about 2.5 V against 230 V, a nearly symmetric
    // voltage, and the current unbalance the fixed phase weights give (with the phase angles and
    // the noise of this moment).
    JanitzaRegisterMap::addDerived(v);
    EXPECT_GT(v.at(90004), 0.6);
    EXPECT_LT(v.at(90004), 2.0);
    EXPECT_LT(v.at(90000), 1.0);
    EXPECT_GT(v.at(90002), 6.0);
    EXPECT_LT(v.at(90002), 14.0);
}

TEST_F(DemoDeviceTest, ExtendedReadTakesNoNewSample) {
    const MeterValues first = mainBlock(device);
    fake.advance(std::chrono::hours(1));
    extendedBlocks(device);
    extendedBlocks(device);
    // The hour is still integrated by the next main-block read, not lost or doubled.
    const MeterValues second = mainBlock(device);
    EXPECT_NEAR(second.at(19054) - first.at(19054), second.at(19020), 0.5);
}

TEST_F(DemoDeviceTest, WritesAndCloseChangeNothing) {
    device.setFaults({.overload = true});
    const MeterValues before = mainBlock(device);
    // A write to a voltage register and one that tries to zero an energy counter, then a close:
    // the device keeps answering with its own values, and the clock standing still keeps the
    // counter where it was.
    device.writeSingleRegister(19000, 1);
    device.writeSingleRegister(19054, 0);
    device.writeSingleRegister(19055, 0);
    device.close();
    EXPECT_EQ(device.faults(), DemoDevice::Faults{.overload = true});
    const MeterValues after = mainBlock(device);
    ASSERT_EQ(after.size(), 61u);
    EXPECT_NEAR(after.at(19000), 230, 3.0);
    EXPECT_EQ(after.at(19054), before.at(19054));
    // Still overloaded: the currents stay about 2.1 times the normal 20 A or so.
    EXPECT_GT(after.at(19012), 35.0);
}

}  // namespace
}  // namespace qv
