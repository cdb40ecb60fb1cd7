// The "Sternpunkt" tab: the placeholder by connection status, the full page for a symmetric supply
// (angles, U0, ratings and texts in German number forms), the page without currents, the note on
// computed phasors, and the page for the running demo meter reached through the meter page's tab.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/PhasorDiagram.h"
#include "Quorvantis/ui/meters/StarPointParts.h"
#include "Quorvantis/ui/meters/StarPointView.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

// A symmetric 230 V supply whose L1 lies at 40°, currents of 20 A lagging by 30°, the figures the
// meter model derives, and residual currents of 2 mA and 0 mA.
MeterValues symmetricSupply() {
    MeterValues values;
    for (int k = 0; k < 3; ++k) {
        const double u = (40 - 120.0 * k) * M_PI / 180, i = u - 30 * M_PI / 180;
        values[848 + 2 * k] = 230 * std::cos(u);
        values[854 + 2 * k] = 230 * std::sin(u);
        values[926 + 2 * k] = 20 * std::cos(i);
        values[932 + 2 * k] = 20 * std::sin(i);
        values[19012 + 2 * k] = 20;
    }
    values[90000] = 0.2;
    values[90002] = 1.04;
    values[90004] = 0.5;
    values[19018] = 0.4;
    values[10873] = 0.002;
    values[10875] = 0;
    return values;
}

class StarPointViewFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override {
        UserDefaults::standard().remove("detailTab");
        clientMode.emplace(false);
        Device d;
        d.name = "Demo-Zähler";
        d.kind = ConnectionKind::demo;
        monitor = DeviceMonitor::make(d);
    }
    void TearDown() override {
        monitor->stop();
        clientMode.reset();
    }
    void feed(const MeterValues& values) { monitor->applyValues(values, clock().now(), 0.01); }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;
};

QString placeholderTitle(const StarPointView& view) {
    auto* title = view.page()->findChild<QLabel*>(QStringLiteral("title"));
    return title ? title->text() : QString();
}

TEST_F(StarPointViewFixture, PlaceholderWithoutVoltagePhasorsByStatus) {
    StarPointView view(monitor);
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_EQ(placeholderTitle(view), QStringLiteral("Nicht verbunden"));

    auto values = symmetricSupply();
    values[852] = std::numeric_limits<double>::quiet_NaN();
    feed(values);  // a good cycle: online
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_EQ(placeholderTitle(view), QStringLiteral("Keine Zeigerdaten"));
    EXPECT_TRUE(view.texts().contains(QStringLiteral(
        "Dieses Gerät liefert weder Zeiger noch Leiterspannungen L-L – daraus lässt sich der Sternpunkt nicht bestimmen.")));
}

TEST_F(StarPointViewFixture, SymmetricSupplyShowsTurnedAnglesU0AndStableRatings) {
    StarPointView view(monitor);
    feed(symmetricSupply());
    ASSERT_FALSE(view.showsPlaceholder());
    const auto texts = view.texts();
    for (const char* shown : {"Zeigerdiagramm", "0,000 V", "U0 (Nullsystem)", "0,50 %", "bezogen auf U1",
                              "Sternpunkt stabil", "0,20 %", "1,0 %", "Spannung U2/U1 (EN 50160 ≤ 2 %)", "Strom I2/I1",
                              "I N (berechnet aus L1–L3)", "N-Strom = 2 % des höchsten Außenleiterstroms",
                              "Differenzstrom (RCM): 2,000 mA / 0,000 mA", "∠U", "φ (U→I)", "U → nächste",
                              "0,0°", "-120,0°", "120,0°", "30,0°"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << "\n" << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("120,0°")), 4);  // ∠U of L3 and "U → nächste" in every row
    EXPECT_EQ(texts.count(QStringLiteral("30,0°")), 3);
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Berechnet aus den Spannungsbeträgen")));

    for (const char* title : {"Sternpunktverschiebung", "Unsymmetrie", "N-Leiter"}) {
        auto* card = view.card(QString::fromUtf8(title));
        ASSERT_NE(card, nullptr) << title;
        EXPECT_EQ(card->level(), StatusLevel::ok) << title;
        EXPECT_NE(card->lamp(), nullptr) << title;
    }
    ASSERT_NE(view.card(QStringLiteral("Winkel")), nullptr);
    EXPECT_EQ(view.card(QStringLiteral("Winkel"))->lamp(), nullptr);

    // The diagram gets the turned phasors: U1 on the real axis, the star point in the centre.
    ASSERT_NE(view.diagram(), nullptr);
    const auto& set = view.diagram()->phasors();
    ASSERT_TRUE(set && set->i);
    EXPECT_NEAR(set->u[0].second, 0, 1e-9);
    EXPECT_NEAR(std::hypot(set->centroid.first, set->centroid.second), 0, 1e-9);
}

TEST_F(StarPointViewFixture, MissingCurrentsAndComputedPhasorsKeepTheFullPage) {
    StarPointView view(monitor);
    auto values = symmetricSupply();
    values.erase(934);
    values[90010] = 1;
    values[90004] = 3.5;
    feed(values);
    ASSERT_FALSE(view.showsPlaceholder());
    const auto texts = view.texts();
    EXPECT_EQ(texts.count(QStringLiteral("—")), 6);  // ∠I and φ of three phases
    EXPECT_TRUE(texts.contains(QStringLiteral("Differenzstrom (RCM): 2,000 mA / 0,000 mA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Starke Verschiebung – N-Leiter prüfen (Unterbrechung?)")));
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral(
        "Berechnet aus den Spannungsbeträgen L-N und L-L (Gerät liefert keine Zeiger). Drehfeld als rechtsdrehend "
        "angenommen, Stromzeiger aus cos φ genähert.")));
    EXPECT_EQ(view.card(QStringLiteral("Sternpunktverschiebung"))->level(), StatusLevel::bad);
    EXPECT_FALSE(view.diagram()->phasors()->i);
}

TEST_F(StarPointViewFixture, ANewPublicationKeepsTheScrollPosition) {
    StarPointView view(monitor);
    view.resize(900, 300);
    view.show();
    feed(symmetricSupply());
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
    auto* bar = view.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    auto values = symmetricSupply();
    values[90004] = 2;  // another verdict line: the page is built again
    feed(values);
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(view.card(QStringLiteral("Sternpunktverschiebung"))->level(), StatusLevel::warn);
}

TEST_F(StarPointViewFixture, TheTabShowsTheRunningDemoMeter) {
    DeviceDetailView page(monitor);
    page.selectTab(DetailTab::starpoint);
    auto* view = qobject_cast<StarPointView*>(page.content());
    ASSERT_NE(view, nullptr);
    monitor->start();
    ASSERT_TRUE(loop.runUntil([&] { return !view->showsPlaceholder(); }, std::chrono::seconds(10)));
    const auto texts = view->texts();
    // The demo meter's fixed residual currents and its turned L1.
    EXPECT_TRUE(texts.contains(QStringLiteral("Differenzstrom (RCM): 12,000 mA / 4,000 mA"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("0,0°")));
    EXPECT_NE(view->card(QStringLiteral("Sternpunktverschiebung")), nullptr);
}

}  // namespace
}  // namespace qv
