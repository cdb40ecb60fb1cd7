#include "NetCore/snmp/SNMPValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(SNMPValue, DisplayTexts) {
    const std::pair<SNMPValue, std::string> cases[] = {
        {SNMPValue::integer(-42), "-42"},
        {SNMPValue::counter(18446744073709551615ull), "18446744073709551615"},
        {SNMPValue::gauge(1000), "1000"},
        {SNMPValue::ticks(8640000), "8640000"},
        {SNMPValue::string("SIM GigaCore FOH"), "SIM GigaCore FOH"},
        {SNMPValue::string("Bühne"), "Bühne"},
        {SNMPValue::string(std::vector<std::uint8_t>{'A', 0xFF, 'B'}), "A\uFFFDB"},  // invalid UTF-8
        {SNMPValue::string(std::vector<std::uint8_t>{'C', 0xE2, 0x82}), "C\uFFFD"},  // cut sequence
        {SNMPValue::oid("1.3.6.1.4.1.41112"), "1.3.6.1.4.1.41112"},
        {SNMPValue::ip("10.0.0.1"), "10.0.0.1"},
        {SNMPValue::null(), "null"},
        {SNMPValue::noSuch(), "–"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(value.text(), text);
}

TEST(SNMPValue, NumericAccessorsOnlyAnswerForTheirKinds) {
    EXPECT_EQ(SNMPValue::integer(-3).intValue(), -3);
    EXPECT_EQ(SNMPValue::integer(-3).number(), -3.0);
    EXPECT_FALSE(SNMPValue::integer(-3).unsignedValue().has_value());
    EXPECT_EQ(SNMPValue::counter(7).unsignedValue(), 7u);
    EXPECT_EQ(SNMPValue::ticks(250).number(), 250.0);
    EXPECT_FALSE(SNMPValue::counter(7).intValue().has_value());
    EXPECT_FALSE(SNMPValue::string("12").number().has_value());  // a text is no number
    EXPECT_FALSE(SNMPValue::noSuch().number().has_value());
    EXPECT_TRUE(SNMPValue::gauge(1).isNumeric());
    EXPECT_FALSE(SNMPValue::ip("1.2.3.4").isNumeric());

    const auto mac = SNMPValue::string(std::vector<std::uint8_t>{0x02, 0x00, 0x5E, 0x10, 0x00, 0x01});
    ASSERT_EQ(mac.bytes().size(), 6u);
    EXPECT_EQ(mac.bytes()[2], 0x5E);
    EXPECT_TRUE(SNMPValue::integer(5).bytes().empty());
}

TEST(SNMPValue, EqualityComparesKindAndPayload) {
    EXPECT_EQ(SNMPValue::counter(5), SNMPValue::counter(5));
    EXPECT_NE(SNMPValue::counter(5), SNMPValue::gauge(5));
    EXPECT_NE(SNMPValue::string("1.3"), SNMPValue::oid("1.3"));
    EXPECT_EQ(SNMPValue(), SNMPValue::null());
}

}  // namespace
}  // namespace qv
