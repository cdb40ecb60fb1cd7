#include "core/limits/Limits.h"

#include <gtest/gtest.h>

#include "platform/UserDefaults.h"

namespace qv {
namespace {

const std::string key(LimitSettings::key);

void storeText(const std::string& text) {
    UserDefaults::standard().setData(key, UserDefaults::Bytes(text.begin(), text.end()));
}

// Each test starts from no stored settings and an empty cache.
class LimitsCache : public ::testing::Test {
protected:
    LimitsCache() { reset(); }
    ~LimitsCache() override { reset(); }
    static void reset() {
        UserDefaults::standard().remove(key);
        Limits::reload();
    }
};

TEST_F(LimitsCache, NoDataGivesTheDefaults) { EXPECT_EQ(Limits::settings(), LimitSettings()); }

TEST_F(LimitsCache, ReadsKeepAnsweringTheCachedSettingsUntilReload) {
    storeText(R"({"global":{"voltBad":0.08}})");
    EXPECT_EQ(Limits::settings().global.voltBad, 0.08);
    storeText(R"({"global":{"voltBad":0.09}})");
    EXPECT_EQ(Limits::settings().global.voltBad, 0.08);
    Limits::reload();
    EXPECT_EQ(Limits::settings().global.voltBad, 0.09);
}

TEST_F(LimitsCache, DataThatIsNoJSONOrNoDataGivesTheDefaults) {
    storeText("kein JSON");
    EXPECT_EQ(Limits::settings(), LimitSettings());
    // A text is not data: the stored form is always data.
    UserDefaults::standard().set(key, R"({"global":{"voltBad":0.08}})");
    Limits::reload();
    EXPECT_EQ(Limits::settings(), LimitSettings());
}

TEST_F(LimitsCache, EverySiteIsJudgedWithTheGlobalSet) {
    storeText(R"({"global":{"voltBad":0.08},"sites":{"DC 3":{"nominalVolt":250}}})");
    const auto site = Limits::current("DC 3");
    EXPECT_EQ(site.nominalVolt, 230);
    EXPECT_EQ(site.volt(250), LimitLevel::bad);  // 8.7 % above 8 %
    EXPECT_EQ(Limits::current(), site);
    EXPECT_EQ(Limits::settings().sites.at("DC 3").nominalVolt, 250);  // stored and kept all the same
}

TEST_F(LimitsCache, RepairedValuesAreReportedOnceAndNotWrittenBack) {
    int reports = 0;
    ScopedLimitReport count([&](const std::vector<std::string>&) { ++reports; });
    storeText(R"({"global":{"rcdTrip":30}})");
    EXPECT_EQ(Limits::settings().global.rcdTrip, 0.03);
    EXPECT_EQ(Limits::settings().global.rcdTrip, 0.03);
    EXPECT_EQ(reports, 1);
    const auto stored = UserDefaults::standard().data(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), R"({"global":{"rcdTrip":30}})");
}

}  // namespace
}  // namespace qv
