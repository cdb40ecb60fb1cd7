// Reading a meter through a profile: decoding per register, degrading on Modbus exceptions,
// partial results on later failures, the completion of derived values, and what is never sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "FakeMeter.h"
#include "core/profiles/DeviceProfiles.h"
#include "core/profiles/ProfileError.h"
#include "core/profiles/ProfileReader.h"

namespace qv {
namespace {

using T = RegisterDataType;
using W = WordOrder;
using test::FakeMeter;

const std::string kNothing = "Ungültige Antwort: Keine Messwerte lesbar – passt das Geräteprofil?";

std::vector<std::uint16_t> floatWords(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)};
}

DeviceProfile profileWith(std::vector<ProfileRegister> registers) {
    DeviceProfile profile;
    profile.id = "test";
    profile.name = "Testzähler";
    profile.registers = std::move(registers);
    return profile;
}

// Three float registers at 0, 2, 4 and one at 52 (function 4): two requests.
DeviceProfile twoBlockProfile() {
    return profileWith({ProfileRegister(19000, 0, T::float32, W::bigEndian, 1, 4),
                        ProfileRegister(19002, 2, T::float32, W::bigEndian, 1, 4),
                        ProfileRegister(19004, 4, T::float32, W::bigEndian, 1, 4),
                        ProfileRegister(19050, 52, T::float32, W::bigEndian, 1, 4)});
}

void fillTwoBlocks(FakeMeter& meter) {
    meter.set(4, 0, floatWords(230.5f));
    meter.set(4, 2, floatWords(231.0f));
    meter.set(4, 4, floatWords(229.0f));
    meter.set(4, 52, floatWords(50.0f));
}

TEST(ProfileReaderTest, EastronReadsInThreeRequestsAndDecodesEveryRow) {
    FakeMeter meter;
    // Every input register 0 … 245 answers; a few carry known readings.
    for (int a = 0; a < 246; ++a) meter.set(4, a, {0});
    meter.set(4, 0, floatWords(230.0f));
    meter.set(4, 6, floatWords(12.5f));
    meter.set(4, 72, floatWords(1234.5f));  // kWh → Wh
    meter.set(4, 202, floatWords(400.0f));
    meter.set(4, 224, floatWords(1.25f));
    meter.set(4, 244, floatWords(3.0f));
    const MeterValues values = ProfileReader::read(DeviceProfiles::profile("eastron-sdm630"), meter);
    const std::vector<FakeMeter::Request> expected = {{4, 0, 76}, {4, 200, 6}, {4, 224, 22}};
    EXPECT_EQ(meter.requests, expected);
    EXPECT_EQ(values.at(19000), 230.0);
    EXPECT_EQ(values.at(19012), 12.5);
    EXPECT_EQ(values.at(19068), 1234500.0);
    EXPECT_EQ(values.at(19008), 400.0);
    EXPECT_EQ(values.at(19018), 1.25);
    EXPECT_EQ(values.at(19120), 3.0);
    EXPECT_EQ(meter.writes, 0);
    EXPECT_EQ(meter.closes, 0);
}

TEST(ProfileReaderTest, IntegerTypesWordOrderAndScale) {
    FakeMeter meter;
    meter.set(4, 0, {0x0910, 0x0000});  // int32 word-swapped: 0x00000910 = 2320 × 0.1
    meter.set(4, 2, {0xFF38, 0xFFFF});  // −200 × 0.1
    meter.set(4, 4, {0xFC18});          // int16 −1000 × 0.001
    meter.set(4, 5, {0x0000, 0x0000, 0x0001, 0x0000});  // uint64 65536 × 10
    const DeviceProfile profile = profileWith({
        ProfileRegister(19000, 0, T::int32, W::wordSwapped, 0.1, 4),
        ProfileRegister(19020, 2, T::int32, W::wordSwapped, 0.1, 4),
        ProfileRegister(19044, 4, T::int16, W::bigEndian, 0.001, 4),
        ProfileRegister(19068, 5, T::uint64, W::bigEndian, 10, 4),
    });
    const MeterValues values = ProfileReader::read(profile, meter);
    EXPECT_NEAR(values.at(19000), 232.0, 1e-9);
    EXPECT_NEAR(values.at(19020), -20.0, 1e-9);
    EXPECT_NEAR(values.at(19044), -1.0, 1e-12);
    EXPECT_EQ(values.at(19068), 655360.0);
}

TEST(ProfileReaderTest, SchneiderPowerFactorIsFolded) {
    const std::vector<std::pair<float, double>> cases = {
        {1.2f, 0.8}, {-1.3f, -0.7}, {0.95f, 0.95}, {1.0f, 1.0}, {-1.0f, -1.0}, {2.0f, 0.0}};
    for (const auto& [raw, expected] : cases) {
        FakeMeter meter;
        meter.set(3, 3083, floatWords(raw));
        const DeviceProfile profile = profileWith({ProfileRegister(
            826, 3083, T::float32, W::bigEndian, 1, 3, RegisterTransform::schneiderPowerFactor)});
        EXPECT_NEAR(ProfileReader::read(profile, meter).at(826), expected, 1e-6) << raw;
    }
}

TEST(ProfileReaderTest, ExceptionOnAMergedRequestDegradesToSingleReads) {
    FakeMeter meter;
    meter.set(4, 0, floatWords(230.0f));
    meter.set(4, 4, floatWords(229.0f));  // 2 … 3 missing: the merged read fails with exception 2
    meter.set(4, 52, floatWords(50.0f));
    const MeterValues values = ProfileReader::read(twoBlockProfile(), meter);
    const std::vector<FakeMeter::Request> expected = {{4, 0, 6}, {4, 0, 2}, {4, 2, 2}, {4, 4, 2}, {4, 52, 2}};
    EXPECT_EQ(meter.requests, expected);
    EXPECT_EQ(values.at(19000), 230.0);
    EXPECT_FALSE(values.contains(19002));
    EXPECT_EQ(values.at(19004), 229.0);
    EXPECT_EQ(values.at(19050), 50.0);
}

TEST(ProfileReaderTest, FailuresOtherThanExceptions) {
    struct Case {
        const char* what;
        std::size_t failingRequest;
        ModbusError error;
        bool partial;  // values returned instead of the error
    };
    const std::vector<Case> cases = {
        {"timeout first", 0, ModbusError::timeout(), false},
        {"closed first", 0, ModbusError::closed(), false},
        {"timeout after a good request", 1, ModbusError::timeout(), true},
        {"invalid answer after a good request", 1, ModbusError::invalidResponse("Länge 1"), true},
    };
    for (const Case& c : cases) {
        FakeMeter meter;
        fillTwoBlocks(meter);
        meter.failWith = [&](std::size_t index, const FakeMeter::Request&) -> std::optional<ModbusError> {
            if (index == c.failingRequest) return c.error;
            return std::nullopt;
        };
        if (c.partial) {
            const MeterValues values = ProfileReader::read(twoBlockProfile(), meter);
            EXPECT_EQ(values.at(19002), 231.0) << c.what;
            EXPECT_FALSE(values.contains(19050)) << c.what;
        } else {
            try {
                ProfileReader::read(twoBlockProfile(), meter);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const ModbusError& error) {
                EXPECT_EQ(error, c.error) << c.what;
            }
        }
        EXPECT_EQ(meter.requests.size(), c.failingRequest + 1) << c.what << ": stops at the failure";
    }
}

TEST(ProfileReaderTest, NonModbusErrorIsPassedOnUnchanged) {
    FakeMeter meter;
    fillTwoBlocks(meter);
    meter.failWith = [](std::size_t, const FakeMeter::Request&) -> std::optional<ModbusError> {
        throw std::runtime_error("Adapter weg");
    };
    EXPECT_THROW(
        {
            try {
                ProfileReader::read(twoBlockProfile(), meter);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Adapter weg");
                throw;
            }
        },
        std::runtime_error);
}

TEST(ProfileReaderTest, SingleReadFailuresSkipTheirRegisterButATimeOutEndsTheRead) {
    // The merged read of 0 … 5 fails with an exception; then the single read at `failing` fails.
    struct Case {
        const char* what;
        int failing;
        ModbusError error;
        std::vector<int> read;           // ids in the result; empty: the error reaches the caller
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"exception", 2, ModbusError::exception(2), {19000, 19004, 19050}, 5},
        {"invalid answer", 2, ModbusError::invalidResponse("Länge 1"), {19000, 19004, 19050}, 5},
        {"closed", 2, ModbusError::closed(), {19000, 19004, 19050}, 5},
        {"timeout after a value", 2, ModbusError::timeout(), {19000}, 3},
        {"timeout before any value", 0, ModbusError::timeout(), {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMeter meter;
        fillTwoBlocks(meter);
        meter.failWith = [&](std::size_t index, const FakeMeter::Request& r) -> std::optional<ModbusError> {
            if (index == 0) return ModbusError::exception(2);
            if (r.address == c.failing && r.count == 2) return c.error;
            return std::nullopt;
        };
        if (c.read.empty()) {
            try {
                ProfileReader::read(twoBlockProfile(), meter);
                ADD_FAILURE() << "no error";
            } catch (const ModbusError& error) {
                EXPECT_EQ(error, c.error);
            }
        } else {
            const MeterValues values = ProfileReader::read(twoBlockProfile(), meter);
            for (int id : {19000, 19002, 19004, 19050}) {
                const bool expected = std::find(c.read.begin(), c.read.end(), id) != c.read.end();
                EXPECT_EQ(values.contains(id), expected) << id;
            }
        }
        EXPECT_EQ(meter.requests.size(), c.requests);
    }
}

TEST(ProfileReaderTest, NothingReadable) {
    FakeMeter empty;
    try {
        ProfileReader::read(profileWith({}), empty);
        ADD_FAILURE() << "no error";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error.kind(), ModbusError::Kind::invalidResponse);
        EXPECT_EQ(std::string(error.what()), kNothing);
    }
    EXPECT_TRUE(empty.requests.empty());

    // Every register missing: all single reads fail.
    FakeMeter silent;
    try {
        ProfileReader::read(twoBlockProfile(), silent);
        ADD_FAILURE() << "no error";
    } catch (const ModbusError& error) {
        EXPECT_EQ(std::string(error.what()), kNothing);
    }
    EXPECT_EQ(silent.requests.size(), 6u);
}

TEST(ProfileReaderTest, NaNReadingsAreNotValues) {
    FakeMeter meter;
    fillTwoBlocks(meter);
    meter.set(4, 2, {0x7FC0, 0x0000});
    const MeterValues values = ProfileReader::read(twoBlockProfile(), meter);
    EXPECT_FALSE(values.contains(19002));
    EXPECT_EQ(values.at(19000), 230.5);

    // A meter that answers nothing but NaN has delivered no readings.
    FakeMeter nanMeter;
    nanMeter.set(4, 0, {0x7FC0, 0, 0x7FC0, 0, 0xFFC0, 0});
    nanMeter.set(4, 52, {0x7FC0, 0x0001});
    EXPECT_THROW(ProfileReader::read(twoBlockProfile(), nanMeter), ModbusError);
}

TEST(ProfileReaderTest, LaterRegisterWithTheSameIdWins) {
    FakeMeter meter;
    meter.set(3, 10, {100, 200});
    const DeviceProfile profile = profileWith({ProfileRegister(19050, 10, T::uint16, W::bigEndian, 1, 3),
                                               ProfileRegister(19050, 11, T::uint16, W::bigEndian, 1, 3)});
    EXPECT_EQ(ProfileReader::read(profile, meter).at(19050), 200.0);
}

TEST(ProfileReaderTest, AddressesOutsideSixteenBitsAreRefusedBeforeAnyRequest) {
    struct Case {
        int address;
        T type;
        const char* text;
    };
    const std::vector<Case> cases = {
        {-1, T::uint16, "Geräteprofil „Testzähler“, Register 2: Adresse -1 liegt außerhalb von 0 bis 65535."},
        {65536, T::uint16, "Geräteprofil „Testzähler“, Register 2: Adresse 65536 liegt außerhalb von 0 bis 65535."},
        {65535, T::float32,
         "Geräteprofil „Testzähler“, Register 2: Adresse 65535 mit 2 Registern reicht über 65535 hinaus."},
        {65533, T::uint64,
         "Geräteprofil „Testzähler“, Register 2: Adresse 65533 mit 4 Registern reicht über 65535 hinaus."},
    };
    for (const Case& c : cases) {
        FakeMeter meter;
        meter.set(3, 0, {1});
        const DeviceProfile profile = profileWith({ProfileRegister(19000, 0, T::uint16, W::bigEndian, 1, 3),
                                                   ProfileRegister(19002, c.address, c.type, W::bigEndian, 1, 3)});
        try {
            ProfileReader::read(profile, meter);
            ADD_FAILURE() << c.address << ": no error";
        } catch (const ProfileError& error) {
            EXPECT_EQ(std::string(error.what()), c.text);
        }
        EXPECT_TRUE(meter.requests.empty()) << c.address;
    }
    // The last register of the space is fine.
    FakeMeter meter;
    meter.set(3, 65535, {7});
    EXPECT_EQ(ProfileReader::read(profileWith({ProfileRegister(19050, 65535, T::uint16, W::bigEndian, 1, 3)}), meter)
                  .at(19050),
              7.0);
}

TEST(ProfileReaderTest, UnsupportedFunctionCodeOnlyLosesItsRegisters) {
    // The transports refuse function codes other than 3 and 4 with exception 1.
    FakeMeter meter;
    meter.set(3, 0, floatWords(230.0f));
    meter.failWith = [](std::size_t, const FakeMeter::Request& r) -> std::optional<ModbusError> {
        if (r.function != 3 && r.function != 4) return ModbusError::exception(1);
        return std::nullopt;
    };
    const DeviceProfile profile = profileWith({ProfileRegister(19000, 0, T::float32, W::bigEndian, 1, 3),
                                               ProfileRegister(19002, 0, T::float32, W::bigEndian, 1, 1)});
    const MeterValues values = ProfileReader::read(profile, meter);
    EXPECT_EQ(values.at(19000), 230.0);
    EXPECT_FALSE(values.contains(19002));
}

TEST(ProfileReaderTest, ShortAnswerOfABrokenTransportIsNotReadPast) {
    class ShortMeter final : public ModbusTransport {
    public:
        std::vector<std::uint16_t> readRegisters(std::uint8_t, std::uint16_t, std::uint16_t) override {
            return {0x4366, 0x0000, 0x4366};
        }
        void writeSingleRegister(std::uint16_t, std::uint16_t) override {}
        void close() override {}
    } meter;
    const MeterValues values = ProfileReader::read(twoBlockProfile(), meter);
    EXPECT_EQ(values.at(19000), 230.0);
    EXPECT_FALSE(values.contains(19002));
    EXPECT_EQ(values.at(19050), 230.0);
}

TEST(ProfileReaderTest, CompleteDerivedFillsOnlyWhatIsMissing) {
    struct Case {
        const char* what;
        MeterValues input;
        std::map<int, std::optional<double>> expected;  // nothing: must be absent
    };
    const std::vector<Case> cases = {
        {"apparent power of one phase", {{19000, 230}, {19012, 10}},
         {{19028, 2300}, {19030, std::nullopt}, {19034, std::nullopt}}},
        {"sums of three phases",
         {{19020, 100}, {19022, 200}, {19024, 300}, {19036, -10}, {19038, 0}, {19040, 5},
          {19000, 230}, {19002, 230}, {19004, 230}, {19012, 1}, {19014, 2}, {19016, 3}},
         {{19026, 600}, {19042, -5}, {19028, 230}, {19034, 1380}, {826, 600.0 / 1380}}},
        {"delivered sum stays", {{19020, 100}, {19022, 200}, {19024, 300}, {19026, 555}}, {{19026, 555}}},
        {"negative active power", {{19026, -5000}, {19034, 6000}}, {{826, 5000.0 / 6000}}},
        {"tiny apparent power", {{19026, -5000}, {19034, 0.5}}, {{826, std::nullopt}}},
        {"active larger than apparent", {{19026, 7000}, {19034, 6000}}, {{826, 1.0}}},
        {"delivered power factor stays", {{19026, 100}, {19034, 6000}, {826, 0.42}}, {{826, 0.42}}},
        {"one active phase missing", {{19020, 100}, {19024, 300}}, {{19026, std::nullopt}}},
    };
    for (const Case& c : cases) {
        MeterValues values = c.input;
        ProfileReader::completeDerived(values);
        for (const auto& [key, expected] : c.expected) {
            if (expected) {
                ASSERT_TRUE(values.contains(key)) << c.what << " " << key;
                EXPECT_NEAR(values.at(key), *expected, 1e-9) << c.what << " " << key;
            } else {
                EXPECT_FALSE(values.contains(key)) << c.what << " " << key;
            }
        }
    }
}

TEST(ProfileReaderTest, ReadCompletesStarPointAndRatios) {
    // A meter with only magnitudes gets star-point values, the marker and the unbalance ratios.
    FakeMeter meter;
    const float ll = 230.0f * 1.7320508f;
    for (int k = 0; k < 3; ++k) {
        meter.set(4, 2 * k, floatWords(k == 0 ? 240.0f : 230.0f));
        meter.set(4, 6 + 2 * k, floatWords(ll));
    }
    const DeviceProfile profile = profileWith(DeviceProfiles::regs({
        {ProfileRegister(19000, 0, T::float32, W::bigEndian, 1, 4), ProfileRegister(19002, 2, T::float32, W::bigEndian, 1, 4),
         ProfileRegister(19004, 4, T::float32, W::bigEndian, 1, 4)},
        {ProfileRegister(19006, 6, T::float32, W::bigEndian, 1, 4), ProfileRegister(19008, 8, T::float32, W::bigEndian, 1, 4),
         ProfileRegister(19010, 10, T::float32, W::bigEndian, 1, 4)},
    }));
    const MeterValues values = ProfileReader::read(profile, meter);
    EXPECT_EQ(values.at(90010), 1);
    EXPECT_NEAR(values.at(802), 6.81, 0.01);
    EXPECT_NEAR(values.at(90004), values.at(802) / values.at(806) * 100, 1e-9);
    EXPECT_TRUE(values.contains(90000));
    EXPECT_FALSE(values.contains(90002));
}

}  // namespace
}  // namespace qv
