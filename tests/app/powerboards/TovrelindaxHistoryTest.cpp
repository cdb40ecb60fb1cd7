// The board history: one input and one sample per channel for each good answer, trimmed to the
// window only once its oldest sample has fallen out.
#include <gtest/gtest.h>

#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"
#include "BoardSampleTimes.h"
#include "support/BoardReadings.h"

namespace qv {
namespace {

using Sample = TovrelindaxStore::Sample;

Tovrelindax::Channel channel(std::int64_t number, std::optional<double> current, std::optional<double> residual) {
    Tovrelindax::Channel c;
    c.number = number;
    c.current.value = current;
    c.residualCurrent.value = residual;
    return c;
}

TEST(TovrelindaxHistory, RecordsInputsAndChannelsWithZeroForMissingValues) {
    auto data = test::boardReading({{"L1_Current", 12.5}, {"L2_Current", 7}, {"N_Current", 1.25}, {"L1_Voltage", 230}});
    data.inputs["L3_Current"];  // present without a value
    data.channels = {channel(3, 4.5, 0.012), channel(40, std::nullopt, 0.021), channel(7, 1.0, std::nullopt)};
    TovrelindaxStore::RackState state;
    TovrelindaxStore::record(state, data, test::boardTime(1000));

    ASSERT_EQ(state.inputHistory.size(), 1u);
    EXPECT_EQ(state.inputHistory[0], (Sample{test::boardTime(1000), {12.5, 7, 0, 1.25}}));
    struct Row {
        std::int64_t number;
        std::vector<double> values;
    };
    for (const auto& row : {Row{3, {4.5, 12}}, Row{40, {0, 21}}, Row{7, {1.0, 0}}}) {
        ASSERT_EQ(state.channelHistory[row.number].size(), 1u) << row.number;
        const auto& values = state.channelHistory[row.number][0].values;
        ASSERT_EQ(values.size(), 2u);
        EXPECT_DOUBLE_EQ(values[0], row.values[0]) << row.number;
        EXPECT_NEAR(values[1], row.values[1], 1e-9) << row.number << " residual current in mA";
    }
}

TEST(TovrelindaxHistory, KeepsTheWindowAndASampleExactlyAtItsEdge) {
    TovrelindaxStore::RackState state;
    auto data = test::boardReading({{"L1_Current", 1}});
    data.channels = {channel(1, 1, 0)};
    for (double t : {0.0, 100.0, 500.0, 900.0}) TovrelindaxStore::record(state, data, test::boardTime(t));
    EXPECT_EQ(test::sampleDates(state.inputHistory), (std::vector<double>{0, 100, 500, 900})) << "0 is exactly 900 s old";
    TovrelindaxStore::record(state, data, test::boardTime(1000));
    EXPECT_EQ(test::sampleDates(state.inputHistory), (std::vector<double>{100, 500, 900, 1000}));
    EXPECT_EQ(test::sampleDates(state.channelHistory[1]), (std::vector<double>{100, 500, 900, 1000}));

    data.channels = {channel(2, 1, 0)};
    TovrelindaxStore::record(state, data, test::boardTime(1600));
    EXPECT_EQ(test::sampleDates(state.inputHistory), (std::vector<double>{900, 1000, 1600}));
    EXPECT_EQ(test::sampleDates(state.channelHistory[1]), (std::vector<double>{100, 500, 900, 1000}))
        << "a channel missing from the answer keeps its list";
    EXPECT_EQ(test::sampleDates(state.channelHistory[2]), (std::vector<double>{1600}));

    TovrelindaxStore::record(state, data, test::boardTime(1700), 60);
    EXPECT_EQ(test::sampleDates(state.inputHistory), (std::vector<double>{1700})) << "a shorter window";
}

}  // namespace
}  // namespace qv
