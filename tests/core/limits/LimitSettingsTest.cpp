#include "core/limits/LimitSettings.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using nlohmann::json;

class LimitSettingsDecode : public ::testing::Test {
protected:
    int reports = 0;
    ScopedLimitReport count{[this](const std::vector<std::string>&) { ++reports; }};
};

TEST_F(LimitSettingsDecode, DefaultsSurviveARoundTripWithoutReport) {
    const LimitSettings defaults;
    const auto text = defaults.encode();
    ASSERT_TRUE(text);
    const auto stored = json::parse(*text);
    EXPECT_EQ(stored["global"].size(), 32u);
    EXPECT_TRUE(stored["sites"].is_object());
    EXPECT_EQ(stored["powerAlarms"], true);
    EXPECT_EQ(LimitSettings::decode(*text), defaults);
    EXPECT_EQ(reports, 0);
}

TEST_F(LimitSettingsDecode, PowerAlarmsDefaultsToOnAndAStoredOffStays) {
    EXPECT_TRUE(LimitSettings::decode(R"({"global":{}})")->powerAlarms);
    EXPECT_TRUE(LimitSettings::decode(R"({"powerAlarms":"no"})")->powerAlarms);
    LimitSettings off;
    off.powerAlarms = false;
    EXPECT_FALSE(LimitSettings::decode(*off.encode())->powerAlarms);
}

TEST_F(LimitSettingsDecode, ASiteMemberThatIsNoObjectDropsOnlyTheSites) {
    const auto s = LimitSettings::decode(R"({"global":{"loadWarn":70},"sites":{"DC 1":{"voltBad":5},"DC 2":3}})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->sites.empty());
    EXPECT_EQ(s->global.loadWarn, 70);
    EXPECT_EQ(reports, 0);  // the dropped site set is not reported either
}

TEST_F(LimitSettingsDecode, EverySiteSetIsRangeTestedAndReportedOnItsOwn) {
    const auto s = LimitSettings::decode(
        R"({"global":{"rcdTrip":30},"sites":{"DC 1":{"voltBad":5},"DC 2":{"loadWarn":75}},"powerAlarms":false})");
    ASSERT_TRUE(s);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(s->global.rcdTrip, 0.03);
    EXPECT_EQ(s->sites.at("DC 1").voltBad, 0.1);
    EXPECT_EQ(s->sites.at("DC 2").loadWarn, 75);
    EXPECT_FALSE(s->powerAlarms);
}

TEST_F(LimitSettingsDecode, BadGlobalGivesTheDefaultSet) {
    EXPECT_EQ(LimitSettings::decode(R"({"global":[1,2]})")->global, LimitSet());
    EXPECT_EQ(LimitSettings::decode(R"({"global":null})")->global, LimitSet());
}

TEST_F(LimitSettingsDecode, ANumberTooLargeForADoubleCostsOnlyItsOwnMember) {
    const auto s = LimitSettings::decode(
        R"({"global":{"nominalVolt":1e400,"loadWarn":70},"sites":{"1e400 \"x\"":{"voltBad":-1e999}},"powerAlarms":false})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->global.nominalVolt, 230);
    EXPECT_EQ(s->global.loadWarn, 70);
    EXPECT_FALSE(s->powerAlarms);
    ASSERT_EQ(s->sites.count("1e400 \"x\""), 1u);  // text inside strings is left alone
    EXPECT_EQ(s->sites.at("1e400 \"x\"").voltBad, 0.1);
    EXPECT_EQ(reports, 0);
}

TEST_F(LimitSettingsDecode, OnlyADocumentThatIsNoObjectFails) {
    for (const char* text : {"", "nicht json", "[]", "42", "{\"global\":"}) EXPECT_FALSE(LimitSettings::decode(text)) << text;
}

TEST(LimitSettingsEncode, NonFiniteValuesStoreNothing) {
    LimitSettings s;
    s.global.starBad = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(s.encode());
    LimitSettings site;
    site.sites["A"].rcdTrip = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(site.encode());
}

TEST(LimitSettingsEquality, SitesAndSwitchCount) {
    LimitSettings a, b;
    EXPECT_EQ(a, b);
    b.sites["DC 3"] = LimitSet();
    EXPECT_FALSE(a == b);
    a.sites["DC 3"] = LimitSet();
    EXPECT_EQ(a, b);
    a.sites["DC 3"].voltMin = 90;
    EXPECT_FALSE(a == b);
    LimitSettings c;
    c.powerAlarms = false;
    EXPECT_FALSE(c == LimitSettings());
    EXPECT_EQ(LimitSettings::key, "limits.v1");
}

}  // namespace
}  // namespace qv
