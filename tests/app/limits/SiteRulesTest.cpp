// The site rules that the limit families read: UPS level and text, neutral-current choice and the
// power figures of a site page.
#include <gtest/gtest.h>

#include "Quorvantis/sites/NeutralCurrent.h"
#include "Quorvantis/sites/SiteLimits.h"
#include "Quorvantis/sites/SitePage.h"
#include "Quorvantis/sites/SitePower.h"
#include "core/limits/Limits.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

UPSStatus mains(double runtime = 40) {
    UPSStatus s;
    s.source = UPSStatus::Source::online;
    s.battery = UPSStatus::Battery::normal;
    s.runtimeMinutes = runtime;
    return s;
}

TEST(SiteUps, LevelAndTextReadSideBySide) {
    struct Case {
        const char* what;
        std::optional<UPSStatus> status;
        std::optional<bool> online;
        SiteLevel level;
        const char* text;
    };
    UPSStatus battery = mains();
    battery.source = UPSStatus::Source::battery;
    battery.alarms = {"Testalarm"};
    UPSStatus depleted = mains();
    depleted.battery = UPSStatus::Battery::depleted;
    UPSStatus covered = mains();
    covered.alarms = {"Batteriebetrieb"};
    UPSStatus other = mains();
    other.alarms = {"Lüfter defekt"};
    UPSStatus failed = mains();
    failed.selfTest = UPSStatus::SelfTest::failed;
    UPSStatus failedWithAlarm = failed;
    failedWithAlarm.alarms = {"Lüfter defekt"};
    UPSStatus bypass = mains();
    bypass.source = UPSStatus::Source::bypass;
    UPSStatus off = mains();
    off.source = UPSStatus::Source::off;
    const Case cases[] = {
        {"no reading, unknown", std::nullopt, std::nullopt, SiteLevel::none, "keine Daten"},
        {"no reading, online", std::nullopt, true, SiteLevel::none, "keine Daten"},
        {"no reading, offline", std::nullopt, false, SiteLevel::bad, "nicht erreichbar"},
        {"battery with alarm", battery, true, SiteLevel::bad, "AKKU"},
        {"mains 40 min", mains(40), true, SiteLevel::ok, "Netz"},
        {"mains 9 min", mains(9), true, SiteLevel::warn, "Netz"},
        {"mains 10 min", mains(10), true, SiteLevel::ok, "Netz"},
        {"covered alarm", covered, true, SiteLevel::ok, "Netz"},
        {"other alarm", other, true, SiteLevel::warn, "Alarm"},
        {"failed test", failed, true, SiteLevel::warn, "Test fehlgeschl."},
        {"failed test and alarm", failedWithAlarm, true, SiteLevel::warn, "Alarm"},
        {"bypass", bypass, true, SiteLevel::warn, "Bypass"},
        {"output off", off, true, SiteLevel::warn, "Ausgang aus"},
        {"depleted on mains", depleted, true, SiteLevel::bad, "Netz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SiteLimits::ups(c.status, c.online, 10), c.level) << c.what;
        EXPECT_EQ(SiteLimits::upsState(c.status, c.online), c.text) << c.what;
    }
}

TEST(SiteNeutral, MeasuredI4IsTakenUnlessItIsImplausible) {
    auto c = NeutralCurrent::choose(30, 40, true);
    EXPECT_EQ(c.neutral, 30);
    EXPECT_TRUE(c.measured);
    EXPECT_EQ(c.forLimits(), 40);
    c = NeutralCurrent::choose(0.06, 40, true);
    EXPECT_EQ(c.neutral, 40);
    EXPECT_FALSE(c.measured);
    EXPECT_EQ(c.implausibleI4, 0.06);
    EXPECT_EQ(NeutralCurrent::hint(0.06, 40), "I4 unplausibel (0,06 A bei N ber. 40 A) – Wandler/Anschluss prüfen");
    EXPECT_TRUE(NeutralCurrent::choose(-2, std::nullopt, true).measured);
    EXPECT_FALSE(NeutralCurrent::choose(-2.1, std::nullopt, true).measured);
    EXPECT_FALSE(NeutralCurrent::choose(30, 40, false).measured);
    EXPECT_FALSE(NeutralCurrent::choose(std::nan(""), 40, true).measured);
    EXPECT_FALSE(NeutralCurrent::choose(std::nullopt, std::nan(""), true).forLimits());
}

class SiteFigures : public ::testing::Test {
protected:
    SiteFigures() {
        UserDefaults::standard().remove(std::string(LimitSettings::key));
        Limits::reload();
    }
    static SitePage::Figure only(const SitePower& power, const std::string& id) {
        for (const auto& f : SitePage::figures(power, nullptr))
            if (f.id == id) return f;
        ADD_FAILURE() << "no figure " << id;
        return {};
    }
    static SitePower withFeed(SiteFeed feed) {
        if (feed.name.empty()) feed.name = "DC1-UMG";
        if (feed.amps.empty()) feed.amps = {10, 10, 10};
        SitePower p;
        p.feeds = {feed};
        return p;
    }
};

TEST_F(SiteFigures, VoltageBandPositionLevelAndSource) {
    SiteFeed feed;
    feed.volts = {228, 231, 0};  // the third phase never carried voltage
    auto f = only(withFeed(feed), "volt");
    EXPECT_EQ(f.text, "228–231 V");
    EXPECT_NEAR(*f.position, 0.465, 0.001);
    EXPECT_EQ(f.level, SiteLevel::ok);
    EXPECT_EQ(f.source, "DC1-UMG");
    feed.livePhases = {2};  // once live, its 0 V counts
    f = only(withFeed(feed), "volt");
    EXPECT_EQ(f.level, SiteLevel::bad);
    EXPECT_EQ(*f.position, 0.0);
    feed.volts = {229.6, 230.4};
    feed.livePhases = {};
    EXPECT_EQ(only(withFeed(feed), "volt").text, "230 V");
}

TEST_F(SiteFigures, FrequencyPowerFactorStarPointResidualCurrentAndReserve) {
    SiteFeed feed;
    feed.hertz = 49.98;
    feed.watts = 9300;
    feed.va = 10000;
    feed.pf = 0.93;
    feed.starPoint = 4;
    feed.rcm = 0.04;
    feed.rating = SiteFeed::Rating{"32 A", 63};
    feed.amps = {53.55, 20, 30};  // 85 % of 63 A
    const auto power = withFeed(feed);
    auto f = only(power, "hertz");
    EXPECT_EQ(f.text, "49,98 Hz");
    EXPECT_NEAR(*f.position, 0.484, 1e-9);
    EXPECT_EQ(f.level, SiteLevel::ok);
    f = only(power, "pf");
    EXPECT_EQ(f.text, "0,93");
    EXPECT_NEAR(*f.position, 0.86, 1e-9);
    f = only(power, "u0");
    EXPECT_EQ(f.text, "4,0 V");
    EXPECT_EQ(f.level, SiteLevel::warn);
    f = only(power, "rcm");
    EXPECT_EQ(f.text, "40 mA");
    EXPECT_EQ(*f.position, 1.0);
    EXPECT_EQ(f.level, SiteLevel::bad);
    f = only(power, "reserve");
    EXPECT_EQ(f.text, "9 A");
    EXPECT_FALSE(f.position);
    EXPECT_EQ(f.note, "L1 · DC1-UMG");
    EXPECT_EQ(f.level, SiteLevel::warn);
}

TEST_F(SiteFigures, MissingValuesLeaveTheirFiguresOut) {
    EXPECT_TRUE(SitePage::figures(withFeed(SiteFeed()), nullptr).empty());
    SiteTracker::Stats stats;
    stats.kWh = 153.4;
    const auto figures = SitePage::figures(withFeed(SiteFeed()), &stats);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].id, "energy");
    EXPECT_EQ(figures[0].text, "153 kWh");
    EXPECT_EQ(figures[0].note->rfind("seit ", 0), 0u);
}

TEST_F(SiteFigures, ThresholdsComeFromTheStoredGlobalSet) {
    const std::string text = R"({"global":{"starWarn":4.5}})";
    UserDefaults::standard().setData(std::string(LimitSettings::key), UserDefaults::Bytes(text.begin(), text.end()));
    Limits::reload();
    SiteFeed feed;
    feed.starPoint = 4;
    EXPECT_EQ(only(withFeed(feed), "u0").level, SiteLevel::ok);
    EXPECT_EQ(SiteLimits::starPoint(4.6), SiteLevel::warn);
    UserDefaults::standard().remove(std::string(LimitSettings::key));
    Limits::reload();
}

}  // namespace
}  // namespace qv
