#include "NetCore/snmp/SNMPOID.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct ParseCase {
    const char* text;
    std::optional<SNMPOIDArcs> expected;
};

TEST(SNMPOID, ParsesDottedTextAndRefusesEverythingElse) {
    const ParseCase cases[] = {
        {"1.3.6.1.2.1.1.5.0", SNMPOIDArcs{1, 3, 6, 1, 2, 1, 1, 5, 0}},
        {".1.3.6.1.4.1.41112", SNMPOIDArcs{1, 3, 6, 1, 4, 1, 41112}},  // one leading dot
        {"1.0.8802.1.1.2", SNMPOIDArcs{1, 0, 8802, 1, 1, 2}},
        {"1.3.4294967295", SNMPOIDArcs{1, 3, 4294967295u}},
        {"2.999.1", SNMPOIDArcs{2, 999, 1}},  // under arc 2 the second arc is free
        {"0.0", SNMPOIDArcs{0, 0}},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..1.3", std::nullopt},
        {"1..3", std::nullopt},
        {"1.3.", std::nullopt},
        {"1", std::nullopt},                // one arc has no BER form
        {"3.1", std::nullopt},              // first arc 0…2
        {"1.40", std::nullopt},             // second arc below 40 under 0 and 1
        {"1.3.4294967296", std::nullopt},   // above 32 bits
        {"1.3.99999999999999999999", std::nullopt},
        {"1.3.-6", std::nullopt},
        {"1.3.6 ", std::nullopt},
        {"1.3.a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SNMPOID::parse(c.text), c.expected) << c.text;
}

TEST(SNMPOID, RefusesMoreThan128Arcs) {
    std::string text = "1.3";
    for (int i = 0; i < 126; ++i) text += ".7";
    ASSERT_TRUE(SNMPOID::parse(text).has_value());
    EXPECT_EQ(SNMPOID::parse(text)->size(), 128u);
    EXPECT_FALSE(SNMPOID::parse(text + ".7").has_value());
}

TEST(SNMPOID, FormatsWithoutLeadingDot) {
    EXPECT_EQ(SNMPOID::format({1, 3, 6, 1, 2, 1, 1, 5, 0}), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(SNMPOID::format({1, 3, 4294967295u}), "1.3.4294967295");
    EXPECT_EQ(SNMPOID::format({}), "");
}

TEST(SNMPOID, OrdersArcByArcWithPrefixesFirst) {
    EXPECT_TRUE(SNMPOID::less({1, 3, 6, 1, 2}, {1, 3, 6, 1, 10}));  // numeric, not textual
    EXPECT_TRUE(SNMPOID::less({1, 3, 6}, {1, 3, 6, 0}));
    EXPECT_FALSE(SNMPOID::less({1, 3, 6}, {1, 3, 6}));
    EXPECT_EQ(SNMPOID::compare({1, 3, 7}, {1, 3, 6, 9}), 1);
    EXPECT_EQ(SNMPOID::compare({1, 3, 6, 9}, {1, 3, 6, 9}), 0);
}

TEST(SNMPOID, BelowMeansStrictlyInsideTheSubtree) {
    const SNMPOIDArcs root{1, 3, 6, 1, 2, 1, 1, 1};
    EXPECT_TRUE(SNMPOID::isBelow({1, 3, 6, 1, 2, 1, 1, 1, 0}, root));
    EXPECT_FALSE(SNMPOID::isBelow(root, root));
    EXPECT_FALSE(SNMPOID::isBelow({1, 3, 6, 1, 2, 1, 1, 10, 0}, root));  // 1.10 is not below 1.1
    EXPECT_FALSE(SNMPOID::isBelow({1, 3, 6, 1, 2, 1, 1}, root));
}

}  // namespace
}  // namespace qv
