// Raw register words as numbers: every data type in both word orders.
#include <gtest/gtest.h>

#include <cmath>

#include "core/meters/RegisterDecoder.h"

namespace qv {
namespace {

using T = RegisterDataType;
using W = WordOrder;

TEST(RegisterDecoderTest, TypesAndWordOrders) {
    struct Case {
        std::vector<std::uint16_t> words;
        T type;
        W order;
        double expected;
    };
    const std::vector<Case> cases = {
        {{0x4366, 0x0000}, T::float32, W::bigEndian, 230.0},
        {{0x0000, 0x4366}, T::float32, W::wordSwapped, 230.0},
        {{0xC2C8, 0x0000}, T::float32, W::bigEndian, -100.0},
        {{0x4059, 0x0000, 0x0000, 0x0000}, T::float64, W::bigEndian, 100.0},
        {{0x0000, 0x0000, 0x0000, 0x4059}, T::float64, W::wordSwapped, 100.0},
        {{65535}, T::int16, W::bigEndian, -1.0},
        {{65535}, T::uint16, W::bigEndian, 65535.0},
        {{0x8000}, T::int16, W::wordSwapped, -32768.0},
        {{0xFFFF, 0xFFFE}, T::int32, W::bigEndian, -2.0},
        {{0xFFFE, 0xFFFF}, T::int32, W::wordSwapped, -2.0},
        {{0x0001, 0x0000}, T::uint32, W::bigEndian, 65536.0},
        {{0x0001, 0x0000}, T::uint32, W::wordSwapped, 1.0},
        {{0xFFFF, 0xFFFF}, T::uint32, W::bigEndian, 4294967295.0},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, T::int64, W::bigEndian, -1.0},
        {{0x0000, 0x0000, 0x0001, 0x86A0}, T::int64, W::bigEndian, 100000.0},
        {{1, 2, 3, 4}, T::uint64, W::bigEndian, 1.0 * 281474976710656.0 + 2.0 * 4294967296.0 + 3.0 * 65536.0 + 4.0},
        {{1, 2, 3, 4}, T::uint64, W::wordSwapped, 4.0 * 281474976710656.0 + 3.0 * 4294967296.0 + 2.0 * 65536.0 + 1.0},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, T::uint64, W::bigEndian, 18446744073709551615.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterDecoder::decode(c.words, c.type, c.order), c.expected)
            << rawValue(c.type) << " " << rawValue(c.order);
    }
}

TEST(RegisterDecoderTest, WrongWordCountIsNotAValue) {
    const std::vector<std::uint16_t> three = {1, 2, 3};
    EXPECT_TRUE(std::isnan(RegisterDecoder::decode(three, T::float32, W::bigEndian)));
    EXPECT_TRUE(std::isnan(RegisterDecoder::decode(three, T::uint64, W::bigEndian)));
    EXPECT_TRUE(std::isnan(RegisterDecoder::decode({}, T::int16, W::bigEndian)));
}

TEST(RegisterDecoderTest, RawTextsAndWidths) {
    const std::vector<std::tuple<T, const char*, int>> rows = {
        {T::float32, "Float 32", 2}, {T::float64, "Float 64", 4}, {T::int16, "Int 16", 1},
        {T::uint16, "UInt 16", 1},   {T::int32, "Int 32", 2},     {T::uint32, "UInt 32", 2},
        {T::int64, "Int 64", 4},     {T::uint64, "UInt 64", 4}};
    ASSERT_EQ(rows.size(), allRegisterDataTypes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [type, text, width] = rows[i];
        EXPECT_EQ(allRegisterDataTypes[i], type);
        EXPECT_EQ(rawValue(type), text);
        EXPECT_EQ(registerWidth(type), width);
        EXPECT_EQ(registerDataTypeFromRaw(text), type);
    }
    EXPECT_FALSE(registerDataTypeFromRaw("Float32"));
    EXPECT_EQ(rawValue(W::bigEndian), "ABCD (Big Endian)");
    EXPECT_EQ(rawValue(W::wordSwapped), "CDAB (Word-Swap)");
    EXPECT_EQ(wordOrderFromRaw("CDAB (Word-Swap)"), W::wordSwapped);
    EXPECT_FALSE(wordOrderFromRaw("CDAB"));
}

}  // namespace
}  // namespace qv
