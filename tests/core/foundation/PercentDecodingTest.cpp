// Percent escapes of URL parts (pairing links, setting keys in request paths).
#include "core/foundation/PercentDecoding.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PercentDecoding, DecodesEscapesAndRefusesMalformedOnes) {
    const struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"plain", "plain"},
        {"B%C3%BChne%20links", "Bühne links"},
        {"%2f%2F", "//"},  // either case of hex digit
        {"a+b", "a+b"},    // no form encoding
        {"", ""},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"ab%zz", std::nullopt},
        {"%00", std::string(1, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecoded(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace qv
