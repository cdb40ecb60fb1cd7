#include "core/modbus/JanitzaMinMax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

Clock::WallTime unix(std::int64_t seconds) { return Clock::WallTime(std::chrono::seconds(seconds)); }

TEST(JanitzaMinMax, EveryRegisterLiesAtAnEvenOffsetOfItsBlocks) {
    auto inside = [](int address, const auto& blocks) {
        for (const auto& [start, count] : blocks)
            if (address >= start && address + 1 < start + count && (address - start) % 2 == 0) return true;
        return false;
    };
    ASSERT_EQ(JanitzaMinMax::entries().size(), 32u);
    for (const auto& entry : JanitzaMinMax::entries()) {
        for (const auto& value : {entry.min, entry.max}) {
            if (value) {
                EXPECT_TRUE(inside(*value, JanitzaMinMax::valueBlocks)) << entry.live << " " << *value;
            }
        }
        for (const auto& time : {entry.minTime, entry.maxTime}) {
            if (time) {
                EXPECT_TRUE(inside(*time, JanitzaMinMax::timeBlocks)) << entry.live << " " << *time;
            }
        }
        EXPECT_EQ(entry.min.has_value(), entry.minTime.has_value()) << entry.live;
    }
    EXPECT_EQ(JanitzaMinMax::entries().front().live, 19000);
    EXPECT_EQ(JanitzaMinMax::entries().back().live, 19050);
}

TEST(JanitzaMinMax, DecodeIntsReadsSignedPairs) {
    struct Case {
        std::vector<std::uint16_t> words;
        std::unordered_map<int, std::int32_t> expected;
    };
    const Case cases[] = {
        {{0x0001, 0x0000}, {{10349, 65536}}},
        {{0xFFFF, 0xFFFF}, {{10349, -1}}},
        {{0x8000, 0x0000, 0x7FFF, 0xFFFF}, {{10349, INT32_MIN}, {10351, INT32_MAX}}},
        {{0x0000, 0x0005, 0x1234}, {{10349, 5}}},
        {{0x1234}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(JanitzaMinMax::decodeInts(c.words, 10349), c.expected);
}

TEST(JanitzaMinMax, AssembleTakesFiniteValuesAndRecordedTimesOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto empty = JanitzaMinMax::assemble({}, {});
    ASSERT_EQ(empty.size(), 32u);
    for (const auto& [live, extreme] : empty) EXPECT_EQ(extreme, DeviceExtreme{}) << live;

    const std::unordered_map<int, double> values{
        {2586, nan}, {3444, 226.5}, {2578, 50.07}, {3436, INFINITY}, {3358, 31.5}};
    const std::unordered_map<int, std::int32_t> times{
        {10357, 65536}, {10511, -1}, {10349, 0}, {10503, 1700000000}, {10409, 1}};
    const auto result = JanitzaMinMax::assemble(values, times);
    ASSERT_EQ(result.size(), 32u);
    // U L1-N: the max is not a number but its time is recorded; the min time is not.
    EXPECT_EQ(result.at(19000), (DeviceExtreme{226.5, std::nullopt, std::nullopt, unix(65536)}));
    // Frequency: a max without time, an infinite min that is no value, but its time.
    EXPECT_EQ(result.at(19050), (DeviceExtreme{std::nullopt, unix(1700000000), 50.07, std::nullopt}));
    // Current L1 keeps only its highest value.
    EXPECT_EQ(result.at(19012), (DeviceExtreme{std::nullopt, std::nullopt, 31.5, unix(1)}));
}

TEST(DeviceExtreme, JSONHoldsOnlyThePresentFields) {
    const DeviceExtreme onlyMax{.min = {}, .minTime = {}, .max = 231.5, .maxTime = {}};
    EXPECT_EQ(onlyMax.toJSON().dump(), R"({"max":231.5})");
    EXPECT_EQ(DeviceExtreme{}.toJSON().dump(), "{}");
    const DeviceExtreme full{198.0, unix(978307200 + 10), 241.0, unix(978307200 + 20)};
    const auto object = full.toJSON();
    EXPECT_EQ(object.at("minTime"), 10.0);
    EXPECT_EQ(object.at("maxTime"), 20.0);
    EXPECT_EQ(DeviceExtreme::fromJSON(object), full);
    EXPECT_EQ(full.toJSON(DeviceExtreme::DateForm::unixSeconds).at("maxTime"), 978307220.0);
    EXPECT_EQ(DeviceExtreme::fromJSON(full.toJSON(DeviceExtreme::DateForm::unixSeconds),
                                      DeviceExtreme::DateForm::unixSeconds),
              full);
    EXPECT_EQ(DeviceExtreme::fromJSON(nlohmann::json::parse(R"({"min":null,"max":"hoch","maxTime":5})")),
              (DeviceExtreme{std::nullopt, std::nullopt, std::nullopt, unix(978307205)}));
}

}  // namespace
}  // namespace qv
