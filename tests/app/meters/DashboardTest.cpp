// The dashboard record: widget catalogue, JSON form, tolerant reading and the default layout.
#include <gtest/gtest.h>

#include "Quorvantis/dashboards/Dashboard.h"

namespace qv {
namespace {

std::vector<WidgetKind> kinds(const Dashboard& d) {
    std::vector<WidgetKind> out;
    for (const auto& w : d.widgets) out.push_back(w.kind);
    return out;
}

TEST(WidgetKind, CatalogueNamesAndSizes) {
    EXPECT_EQ(WidgetKindInfo::allCases().size(), 22u);
    EXPECT_EQ(WidgetKindInfo::of(WidgetKind::deviceCard).rawValue, "Gerätekarte");
    EXPECT_EQ(WidgetKindInfo::of(WidgetKind::site).rawValue, "Standort");
    EXPECT_EQ(WidgetKindInfo::of(WidgetKind::kpiStrip).defaultSize, std::make_pair(99, 1));
    EXPECT_TRUE(WidgetKindInfo::of(WidgetKind::netUPS).siteFilter);
    EXPECT_FALSE(WidgetKindInfo::of(WidgetKind::netSwitch).siteFilter);
    EXPECT_TRUE(WidgetKindInfo::of(WidgetKind::value).needsMeasurement);
    for (auto kind : WidgetKindInfo::allCases()) {
        const auto& info = WidgetKindInfo::of(kind);
        EXPECT_EQ(WidgetKindInfo::fromRaw(info.rawValue), kind);
        EXPECT_FALSE(info.isNetwork && info.needsDevice) << info.rawValue;
    }
    EXPECT_FALSE(WidgetKindInfo::fromRaw("verlauf"));
    EXPECT_FALSE(WidgetKindInfo::fromRaw("Geratekarte"));
}

TEST(DashboardWidget, ReadingFillsDefaultsAndRefusesWrongTypes) {
    const auto chart = DashboardWidget::fromJSON(nlohmann::json::parse(R"({"kind":"Verlauf"})"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->kind, WidgetKind::chart);
    EXPECT_EQ(chart->id.size(), 36u);
    EXPECT_EQ(chart->width, 2);
    EXPECT_EQ(chart->height, 1);
    EXPECT_DOUBLE_EQ(chart->chartWindow, 900);
    EXPECT_FALSE(chart->deviceID);
    EXPECT_FALSE(chart->measurement);

    const auto wide = DashboardWidget::fromJSON(nlohmann::json::parse(R"({"kind":"Netzwerk-Geräte","width":5})"));
    EXPECT_EQ(wide->width, 5);
    EXPECT_EQ(wide->height, 2);

    for (const char* bad : {R"({})", R"({"kind":"verlauf"})", R"({"kind":"Verlauf","width":"2"})",
                            R"({"kind":"Verlauf","deviceID":42})", R"({"kind":"Verlauf","measurement":1.5})",
                            R"({"kind":"Verlauf","chartWindow":"lang"})"})
        EXPECT_FALSE(DashboardWidget::fromJSON(nlohmann::json::parse(bad))) << bad;

    const auto plain = DashboardWidget::make(WidgetKind::recording).toJSON();
    std::vector<std::string> keys;
    for (const auto& [key, value] : plain.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "width", "height", "chartWindow"}));

    auto full = DashboardWidget::make(WidgetKind::value);
    full.deviceID = "1F0C2A4B-1111-4222-8333-444455556666";
    full.measurement = 19026;
    full.width = 99;
    EXPECT_EQ(DashboardWidget::fromJSON(nlohmann::json::parse(full.toJSON().dump())), full);
}

TEST(Dashboard, ReadingWithWidgetsOneByOne) {
    const auto d = Dashboard::fromJSON(nlohmann::json::parse(
        R"({"deviceIDs":["1f0c2a4b-1111-4222-8333-444455556666"],
            "widgets":[{"kind":"Alarme"},{"kind":"alarme"},{"kind":"Timecode","height":4}]})"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "Dashboard");
    EXPECT_EQ(d->deviceIDs, std::vector<std::string>{"1F0C2A4B-1111-4222-8333-444455556666"});
    EXPECT_EQ(kinds(*d), (std::vector<WidgetKind>{WidgetKind::alarms, WidgetKind::timecode}));
    EXPECT_EQ(d->unreadableWidgets.size(), 1u);
    const auto written = d->toJSON();
    EXPECT_EQ(written["widgets"].size(), 3u);
    EXPECT_EQ(written["widgets"][2]["kind"], "alarme");

    for (const char* bad : {R"({"name":"x"})", R"({"widgets":{}})", R"({"name":3,"widgets":[]})",
                            R"({"id":"x","widgets":[]})", R"({"deviceIDs":"a","widgets":[]})"})
        EXPECT_FALSE(Dashboard::fromJSON(nlohmann::json::parse(bad))) << bad;
}

TEST(Dashboard, DefaultLayouts) {
    const std::string a = "AAAAAAAA-1111-4222-8333-444455556666", b = "BBBBBBBB-1111-4222-8333-444455556666",
                      c = "CCCCCCCC-1111-4222-8333-444455556666";
    EXPECT_TRUE(Dashboard::makeDefault("Leer", {}, false).widgets.empty());
    EXPECT_EQ(kinds(Dashboard::makeDefault("Netz", {}, true)),
              (std::vector<WidgetKind>{WidgetKind::systemOverview, WidgetKind::netDevices, WidgetKind::netUPS,
                                       WidgetKind::netUniverses, WidgetKind::netEvents}));
    const auto one = Dashboard::makeDefault("Eins", {a}, true);
    EXPECT_EQ(kinds(one), (std::vector<WidgetKind>{WidgetKind::systemOverview, WidgetKind::deviceCard,
                                                   WidgetKind::phaseMatrix, WidgetKind::phasor, WidgetKind::chart,
                                                   WidgetKind::netDevices, WidgetKind::netUPS, WidgetKind::netUniverses,
                                                   WidgetKind::netEvents}));
    EXPECT_EQ(one.widgets[4].measurement, 19026);
    EXPECT_EQ(one.widgets[4].deviceID, a);
    const auto three = Dashboard::makeDefault("Drei", {a, b, c}, false);
    EXPECT_EQ(kinds(three), (std::vector<WidgetKind>{WidgetKind::total, WidgetKind::comparison, WidgetKind::deviceCard,
                                                     WidgetKind::deviceCard, WidgetKind::deviceCard}));
    EXPECT_EQ(three.widgets[0].measurement, 19026);
    EXPECT_EQ(three.widgets[3].deviceID, b);
    EXPECT_EQ(three.widgets[1].width, 99);
    EXPECT_EQ(Dashboard::fromJSON(nlohmann::json::parse(three.toJSON().dump())), three);
}

}  // namespace
}  // namespace qv
