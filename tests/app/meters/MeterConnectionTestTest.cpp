// The editor's connection test read: two holding registers at 19000 for a Janitza-native profile
// (high half first), the whole profile for another maker's meter, the texts of success and failure,
// and the register source closed after every read.
#include "Quorvantis/meters/MeterConnectionTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfiles.h"

namespace qv {
namespace {

// Answers every read from a fixed register table (a missing register is a Modbus exception 2).
class TableTransport : public ModbusTransport {
public:
    std::map<int, std::uint16_t> registers;
    std::vector<std::tuple<int, int, int>> reads;
    int closes = 0;

    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address, std::uint16_t count) override {
        reads.emplace_back(function, address, count);
        std::vector<std::uint16_t> words;
        for (int i = 0; i < count; ++i) {
            const auto found = registers.find(address + i);
            if (found == registers.end()) throw ModbusError::exception(2);
            words.push_back(found->second);
        }
        return words;
    }
    void writeSingleRegister(std::uint16_t, std::uint16_t) override {}
    void close() override { ++closes; }
};

std::pair<std::uint16_t, std::uint16_t> halvesOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF)};
}

TEST(MeterConnectionTest, JanitzaReadsTwoHoldingRegistersHighHalfFirst) {
    TableTransport transport;
    const auto [high, low] = halvesOf(230.4f);
    transport.registers = {{19000, high}, {19001, low}};
    const auto outcome = MeterConnectionTest::readVoltage(transport, DeviceProfiles::profile(DeviceProfiles::janitzaID));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, "Verbindung OK – Spannung L1-N: 230,4 V");
    EXPECT_EQ(transport.reads, (std::vector<std::tuple<int, int, int>>{{3, 19000, 2}}));
    EXPECT_EQ(transport.closes, 1);
}

TEST(MeterConnectionTest, FailuresGiveTheErrorsTextAndStillClose) {
    DeviceProfile foreign;
    foreign.id = "fremd";
    foreign.registers = {ProfileRegister(19002, 10, RegisterDataType::float32)};
    const auto [high, low] = halvesOf(231.0f);
    struct Case {
        DeviceProfile profile;
        std::map<int, std::uint16_t> registers;
        std::string text;
    };
    const std::vector<Case> cases = {
        {DeviceProfiles::profile(DeviceProfiles::janitzaID), {}, "Modbus-Exception 2: Ungültige Registeradresse"},
        {foreign, {{10, high}, {11, low}}, "Ungültige Antwort: Keine Spannung gelesen – passt das Profil?"},
        {foreign, {}, "Ungültige Antwort: Keine Messwerte lesbar – passt das Geräteprofil?"},
    };
    for (const auto& c : cases) {
        TableTransport transport;
        transport.registers = c.registers;
        const auto outcome = MeterConnectionTest::readVoltage(transport, c.profile);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(transport.closes, 1);
    }
}

}  // namespace
}  // namespace qv
