#include "core/modbus/MeterIdentity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv {
namespace {

TEST(MeterIdentity, DecodesPlausibleRegistersOnly) {
    struct Case {
        std::vector<std::uint16_t> registers;
        std::optional<std::int64_t> serial;
    };
    const Case serials[] = {
        {{0x006A, 0xFFF9}, 7012345}, {{0, 0}, std::nullopt},         {{0xFFFF, 0xFFFF}, std::nullopt},
        {{0x3F80, 0x0000}, std::nullopt}, {{0x05F5, 0xE0FF}, 99999999}, {{0x05F5, 0xE100}, std::nullopt},
        {{0, 1}, 1},                 {{0x006A}, std::nullopt},       {{}, std::nullopt},
    };
    for (const Case& c : serials) EXPECT_EQ(MeterIdentity::decodeSerial(c.registers), c.serial);
    const Case releases[] = {
        {{105}, 105}, {{0}, std::nullopt}, {{10000}, std::nullopt}, {{0xFFFF}, std::nullopt}, {{9999, 5}, 9999},
        {{}, std::nullopt},
    };
    for (const Case& c : releases) EXPECT_EQ(MeterIdentity::decodeRelease(c.registers), c.serial);
    EXPECT_EQ(MeterIdentity::serialRegister.address, 754);
    EXPECT_EQ(MeterIdentity::serialRegister.count, 2);
    EXPECT_EQ(MeterIdentity::releaseRegister.address, 750);
    EXPECT_EQ(MeterIdentity::releaseRegister.count, 1);
}

TEST(MeterIdentity, TypePlateLine) {
    EXPECT_EQ((MeterIdentity{7012345, std::nullopt, std::nullopt}.text("Janitza")), "Janitza UMG · Seriennr. 7012345");
    EXPECT_EQ((MeterIdentity{7012345, 105, "UMG 96RM"}.text("Janitza")),
              "Janitza UMG 96RM · Seriennr. 7012345 · Software-Release 105");
    EXPECT_EQ((MeterIdentity{std::nullopt, 105, std::nullopt}.text("Janitza")), "Janitza UMG · Software-Release 105");
}

TEST(MeterIdentity, JSONRoundTripAndStrictTypes) {
    EXPECT_EQ(MeterIdentity{}.toJSON().dump(), "{}");
    EXPECT_TRUE(MeterIdentity{}.isEmpty());
    EXPECT_FALSE((MeterIdentity{std::nullopt, std::nullopt, "UMG 604"}.isEmpty()));
    const MeterIdentity full{7012345, 105, "UMG 96RM"};
    EXPECT_EQ(full.toJSON().dump(), R"({"model":"UMG 96RM","release":105,"serial":7012345})");
    EXPECT_EQ(MeterIdentity::fromJSON(full.toJSON()), full);

    struct Case {
        const char* json;
        std::optional<MeterIdentity> identity;
    };
    const Case cases[] = {
        {R"({"serial":null,"model":"X"})", MeterIdentity{std::nullopt, std::nullopt, "X"}},
        {R"({"serial":7012345.0})", MeterIdentity{7012345, std::nullopt, std::nullopt}},
        {R"({"serial":"7012345"})", std::nullopt},
        {R"({"release":1.5})", std::nullopt},
        {R"({"model":5})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MeterIdentity::fromJSON(nlohmann::json::parse(c.json)), c.identity) << c.json;
}

}  // namespace
}  // namespace qv
