// Decoding the Janitza blocks of 32-bit floats (big-endian register pairs) and the derived ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/RegisterDecoder.h"
#include "RegisterWords.h"

namespace qv {
namespace {

std::vector<int> sortedKeys(const MeterValues& values) {
    std::vector<int> keys;
    for (const auto& [key, value] : values) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<int> evenRange(int first, int last) {
    std::vector<int> keys;
    for (int a = first; a <= last; a += 2) keys.push_back(a);
    return keys;
}

TEST(JanitzaDecodeTest, BytesOfTheFirstPairAreAFloatHighWordFirst) {
    std::vector<std::uint16_t> words(122, 0);
    words[0] = 0x4366;  // 230.0f = 0x43660000
    words[1] = 0x0000;
    words[24] = 0x4248;  // 19024: 50.0f = 0x42480000
    words[50] = 0x4248;  // 19050 frequency
    words[51] = 0x0000;
    words[52] = 0xBF80;  // 19052: -1.0f, left-turning field
    words[120] = 0x3F9D;  // 19120: 1.2312...f, low word matters
    words[121] = 0xF3B6;
    const MeterValues values = JanitzaRegisterMap::decode(words);
    EXPECT_EQ(values.at(19000), 230.0);
    EXPECT_EQ(values.at(19024), 50.0);
    EXPECT_EQ(values.at(19050), 50.0);
    EXPECT_EQ(values.at(19052), -1.0);
    EXPECT_EQ(values.at(19120), static_cast<double>(std::bit_cast<float>(0x3F9DF3B6u)));
    EXPECT_EQ(values.at(19002), 0.0);
}

TEST(JanitzaDecodeTest, WordCountDecidesWhichValuesAreComplete) {
    struct Case {
        std::size_t words;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {122, evenRange(19000, 19120)},
        {121, evenRange(19000, 19118)},  // the last pair is cut
        {130, evenRange(19000, 19120)},  // extra words are ignored
        {3, {19000}},
        {1, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        const auto words = test::floatWords(static_cast<int>(c.words + 1) / 2, 1.0f, 1.0f);
        const std::vector<std::uint16_t> cut(words.begin(), words.begin() + static_cast<long>(c.words));
        const MeterValues values = JanitzaRegisterMap::decode(cut);
        EXPECT_EQ(sortedKeys(values), c.keys) << c.words << " words";
    }
    // The value at 19000 + 2k is the k-th float of the block.
    const MeterValues full = JanitzaRegisterMap::decode(test::floatWords(61, 0.5f, 1.0f));
    EXPECT_EQ(full.at(19000), 0.5);
    EXPECT_EQ(full.at(19060), 30.5);
    EXPECT_EQ(full.at(19120), 60.5);
}

TEST(JanitzaDecodeTest, NaNFromTheMeterIsNoValueButInfinityAndZeroAre) {
    // A meter marks a reading it does not have with NaN: it must not look measured.
    std::vector<std::uint16_t> words = test::floatWords(61, 230.0f, 0.0f);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> nans = {
        {0x7FC0, 0x0000}, {0xFFC0, 0x0000}, {0x7F80, 0x0001}, {0x7FFF, 0xFFFF}};
    for (std::size_t i = 0; i < nans.size(); ++i) {
        words[2 * i] = nans[i].first;
        words[2 * i + 1] = nans[i].second;
    }
    words[10] = 0x7F80;  // 19010: +infinity
    words[11] = 0x0000;
    words[12] = 0x8000;  // 19012: -0.0
    words[13] = 0x0000;
    const MeterValues values = JanitzaRegisterMap::decode(words);
    for (int address : {19000, 19002, 19004, 19006}) EXPECT_FALSE(values.contains(address)) << address;
    EXPECT_EQ(values.size(), 57u);
    EXPECT_TRUE(std::isinf(values.at(19010)));
    EXPECT_EQ(values.at(19012), 0.0);
    EXPECT_EQ(values.at(19008), 230.0);

    // The raw decoder still shows what the register holds.
    EXPECT_TRUE(std::isnan(RegisterDecoder::float32(0x7FC0, 0x0000)));
    const std::vector<std::uint16_t> nanBlock = {0x7FC0, 0x0000, 0x4120, 0x0000};
    const MeterValues block = JanitzaRegisterMap::decodeBlock(nanBlock, 10085);
    EXPECT_EQ(sortedKeys(block), std::vector<int>{10087});
}

TEST(JanitzaDecodeTest, DecodeBlockStoresEveryCompletePair) {
    struct Case {
        int start;
        std::size_t words;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {10873, 5, {10873, 10875}},          // odd last word ignored
        {10085, 6, {10085, 10087, 10089}},   // unnamed pairs too
        {800, 100, evenRange(800, 898)},
        {11631, 1, {}},
        {11631, 0, {}},
    };
    for (const Case& c : cases) {
        const auto words = test::floatWords(static_cast<int>(c.words + 1) / 2, 2.0f, 0.25f);
        const std::vector<std::uint16_t> cut(words.begin(), words.begin() + static_cast<long>(c.words));
        const MeterValues values = JanitzaRegisterMap::decodeBlock(cut, c.start);
        EXPECT_EQ(sortedKeys(values), c.keys) << c.start << "/" << c.words;
        if (!c.keys.empty()) {
            EXPECT_EQ(values.at(c.keys.back()), 2.0 + 0.25 * double(c.keys.size() - 1));
        }
    }
}

TEST(JanitzaDecodeTest, DerivedRatios) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        MeterValues input;
        std::optional<double> u, i, shift;  // 90000, 90002, 90004
    };
    const std::vector<Case> cases = {
        {"all present", {{802, 4.6}, {804, 2.0}, {806, 230.0}, {922, 1.5}, {924, 20.0}},
         2.0 / 230.0 * 100, 7.5, 2.0},
        {"divisor exactly 0.001", {{802, 1.0}, {804, 2.0}, {806, 0.001}, {922, 1.0}, {924, 0.001}},
         std::nullopt, std::nullopt, std::nullopt},
        {"divisor just above 0.001", {{804, 0.001}, {806, 0.0011}}, 0.001 / 0.0011 * 100, std::nullopt,
         std::nullopt},
        {"divisor missing", {{802, 1.0}, {804, 2.0}, {922, 1.0}}, std::nullopt, std::nullopt, std::nullopt},
        {"NaN numerator", {{804, nan}, {806, 230.0}, {802, 3.0}}, std::nullopt, std::nullopt, 3.0 / 230.0 * 100},
        {"infinite divisor", {{804, 1.0}, {806, inf}}, std::nullopt, std::nullopt, std::nullopt},
        {"negative input is not limited", {{804, -2.0}, {806, 200.0}}, -1.0, std::nullopt, std::nullopt},
        {"stale ratios are removed", {{90000, 5.0}, {90002, 6.0}, {90004, 7.0}}, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        MeterValues values = c.input;
        JanitzaRegisterMap::addDerived(values);
        const auto check = [&](int key, std::optional<double> expected) {
            if (expected) {
                ASSERT_TRUE(values.contains(key)) << c.what << " " << key;
                EXPECT_NEAR(values.at(key), *expected, 1e-9) << c.what << " " << key;
            } else {
                EXPECT_FALSE(values.contains(key)) << c.what << " " << key;
            }
        };
        check(90000, c.u);
        check(90002, c.i);
        check(90004, c.shift);
    }
    MeterValues example = {{804, 2.0}, {806, 230.0}};
    JanitzaRegisterMap::addDerived(example);
    EXPECT_NEAR(example.at(90000), 0.8696, 1e-4);
}

TEST(JanitzaDecodeTest, OnePollMergesBlocksAndDerives) {
    // The poll order: main block, each extended block merged in, then the ratios.
    MeterValues values = JanitzaRegisterMap::decode(test::floatWords(61, 230.0f, 0.0f));
    std::vector<std::uint16_t> block800(100, 0);
    block800[2] = 0x4000;   // 802 = 2.0
    block800[4] = 0x4080;   // 804 = 4.0
    block800[6] = 0x4366;   // 806 = 230.0
    block800[26] = 0x3F80;  // 826 = 1.0
    values.merge(JanitzaRegisterMap::decodeBlock(block800, 800));
    JanitzaRegisterMap::addDerived(values);
    EXPECT_EQ(values.size(), 61u + 50u + 2u);  // 90002 has no current components
    EXPECT_EQ(values.at(826), 1.0);
    EXPECT_NEAR(values.at(90000), 4.0 / 230.0 * 100, 1e-12);
    EXPECT_NEAR(values.at(90004), 2.0 / 230.0 * 100, 1e-12);
}

}  // namespace
}  // namespace qv
