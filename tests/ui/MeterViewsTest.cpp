// The small meter views: the status dot, the status line's texts, the meter row in the sidebar and
// the meter page's tabs.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/AlarmsView.h"
#include "Quorvantis/ui/meters/DetailTab.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceRow.h"
#include "Quorvantis/ui/meters/OverviewView.h"
#include "Quorvantis/ui/meters/StatusBar.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

TEST(StatusDotLook, EachStatusHasItsColourAndHoverText) {
    struct Case {
        MeterStatus status;
        StatusDot::Tint tint;
        std::string hover;
    } cases[] = {
        {MeterStatus::online(), StatusDot::Tint::green, "Online"},
        {MeterStatus::connecting(), StatusDot::Tint::orange, "Verbinde …"},
        {MeterStatus::error("Zeitüberschreitung"), StatusDot::Tint::red, "Zeitüberschreitung"},
        {MeterStatus::error(""), StatusDot::Tint::red, ""},
        {MeterStatus::idle(), StatusDot::Tint::grey, "Getrennt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusDot::tint(c.status), c.tint) << c.hover;
        EXPECT_EQ(StatusDot::hoverText(c.status), c.hover);
        StatusDot dot(c.status);
        EXPECT_EQ(dot.toolTip().toStdString(), c.hover);
    }
    EXPECT_LT(StatusDot::colour(StatusDot::Tint::grey).alphaF(), 0.6);
}

TEST(StatusBarTexts, StatusLineFollowsTheStatus) {
    struct Case {
        MeterStatus status;
        double interval;
        std::string text;
    } cases[] = {
        {MeterStatus::idle(), 1.0, "Getrennt – Ctrl+R zum Verbinden"},
        {MeterStatus::connecting(), 1.0, "Verbinde …"},
        {MeterStatus::online(), 1.0, "Online · Intervall 1 s"},
        {MeterStatus::online(), 0.5, "Online · Intervall 0,5 s"},
        {MeterStatus::online(), 2.25, "Online · Intervall 2,25 s"},
        {MeterStatus::error("Verbindung abgelehnt"), 1.0, "Verbindung abgelehnt"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusBar::statusText(c.status, c.interval), c.text);
    EXPECT_EQ(StatusBar::countsText(12, 3), "OK 12 · Fehler 3");
    EXPECT_EQ(StatusBar::latencyText(0.0379), "37 ms");
    EXPECT_EQ(StatusBar::lastPollText("14:05:09"), "Letzte Abfrage 14:05:09");
}

TEST(DetailTabTitles, OnlyTheEightTitlesNameATab) {
    for (const auto tab : DetailTabs::all) EXPECT_EQ(DetailTabs::fromTitle(DetailTabs::title(tab)), tab);
    for (const auto* text : {"alarme", "Alarme ", "", "Sternpunkte"}) EXPECT_FALSE(DetailTabs::fromTitle(text)) << text;
    EXPECT_EQ(DetailTabs::offered(false).size(), 8u);
    const auto client = DetailTabs::offered(true);
    EXPECT_EQ(client.size(), 7u);
    EXPECT_EQ(std::count(client.begin(), client.end(), DetailTab::memory), 0);
}

class MeterViews : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::standard().remove(DetailTabs::settingKey); }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};

    static Device demoMeter() {
        Device d;
        d.name = "Bühne links";
        d.kind = ConnectionKind::demo;
        return d;
    }
};

TEST_F(MeterViews, RowShowsNameConnectionAndAlarmBadge) {
    auto monitor = DeviceMonitor::make(demoMeter());
    DeviceRow row(monitor);
    EXPECT_EQ(row.nameLabel()->text().toStdString(), "Bühne links");
    EXPECT_EQ(row.connectionLabel()->text().toStdString(), monitor->device().connectionSummary());
    EXPECT_TRUE(row.profileLabel()->isHidden());  // the demo meter is read with the maker's own map
    EXPECT_TRUE(row.badge()->isHidden());
    EXPECT_TRUE(row.recordingMark()->isHidden());
    EXPECT_EQ(row.dot()->status(), MeterStatus::idle());

    // A lost connection without any active rule counts as one alarm.
    AlarmConfig config = monitor->alarms().config();
    config.commLossDelay = 0;
    monitor->alarms().setConfig(config);
    monitor->alarms().communicationFailed(clock().now());
    ASSERT_TRUE(monitor->alarms().commLost());
    EXPECT_FALSE(row.badge()->isHidden());
    EXPECT_TRUE(row.badge()->text().endsWith("1"));
    EXPECT_EQ(DeviceRow::badgeCount(0), std::nullopt);
    EXPECT_EQ(DeviceRow::badgeCount(3), 3);
}

TEST_F(MeterViews, RowShowsTheProfileOfAnotherMakersMeterAndFollowsItsChange) {
    Device eastron;
    eastron.name = "Zwischenzähler";
    eastron.kind = ConnectionKind::tcp;
    eastron.profileID = "eastron-sdm630";
    auto monitor = DeviceMonitor::make(eastron);
    DeviceRow row(monitor);
    EXPECT_FALSE(row.profileLabel()->isHidden());
    EXPECT_EQ(row.profileLabel()->text().toStdString(), "Eastron SDM630");

    eastron.profileID = "janitza-umg";
    monitor->updateDevice(eastron);
    EXPECT_TRUE(row.profileLabel()->isHidden());
}

TEST_F(MeterViews, RowFollowsTheMonitorsStatus) {
    auto monitor = DeviceMonitor::make(demoMeter());
    DeviceRow row(monitor);
    monitor->start();
    EXPECT_EQ(row.dot()->status(), monitor->status());
    EXPECT_NE(monitor->status(), MeterStatus::idle());
    monitor->stop();
    EXPECT_EQ(row.dot()->status(), MeterStatus::idle());
}

TEST_F(MeterViews, PageOpensOnTheStoredTabAndStoresTheChoice) {
    auto monitor = DeviceMonitor::make(demoMeter());
    {
        DeviceDetailView page(monitor);
        EXPECT_EQ(page.tab(), DetailTab::overview);  // nothing stored yet
        EXPECT_NE(qobject_cast<OverviewView*>(page.content()), nullptr);
        EXPECT_EQ(page.picker()->buttons().size(), 8);
        page.picker()->button(static_cast<int>(DetailTab::alarms))->click();
        EXPECT_EQ(page.tab(), DetailTab::alarms);
        EXPECT_NE(qobject_cast<AlarmsView*>(page.content()), nullptr);
    }
    EXPECT_EQ(UserDefaults::standard().get(DetailTabs::settingKey), nlohmann::json("Alarme"));
    DeviceDetailView again(monitor);
    EXPECT_EQ(again.tab(), DetailTab::alarms);
    EXPECT_NE(qobject_cast<AlarmsView*>(again.content()), nullptr);
    EXPECT_EQ(again.statusBar()->statusLabel()->text().toStdString(), "Getrennt – Ctrl+R zum Verbinden");

    UserDefaults::standard().set(DetailTabs::settingKey, "Unbekannt");
    EXPECT_EQ(DetailTabs::stored(), DetailTab::overview);
}

}  // namespace
}  // namespace qv
