// The live page of a meter with the demo meter: the empty state and its connect button, the full
// page once values arrive (tiles, phase matrix, phasor and energy cards, min/max panel), the
// min/max source picker, the stale greying, and the page as the meter page's first tab.
#include "Quorvantis/ui/meters/LiveView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveExtremes.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/LiveKPIStrip.h"
#include "Quorvantis/ui/meters/MinMaxPanel.h"
#include "Quorvantis/ui/meters/PhaseMatrixView.h"
#include "core/profiles/DeviceProfiles.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

class LiveViewFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override {
        UserDefaults::standard().remove(LiveFigures::sourceKey);
        UserDefaults::standard().remove("detailTab");
        clientMode.emplace(false);
    }
    void TearDown() override {
        if (monitor) monitor->stop();
        clientMode.reset();
    }
    std::shared_ptr<DeviceMonitor> demo() {
        Device d;
        d.name = "Demo-Zähler";
        d.kind = ConnectionKind::demo;
        monitor = DeviceMonitor::make(d);
        return monitor;
    }
    bool online() {
        return loop.runUntil([&] { return monitor->status().state == MeterStatus::State::online; },
                             std::chrono::seconds(10));
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;
};

TEST_F(LiveViewFixture, EmptyStateConnectsTheDemoMeterAndTurnsIntoThePage) {
    LiveView view(demo());
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_FALSE(view.connectButton()->isHidden());

    view.connectButton()->click();
    ASSERT_TRUE(online());
    EXPECT_FALSE(view.showsEmptyState());

    const auto tiles = view.strip()->texts();
    for (const char* title : {"Wirkleistung Σ", "Scheinleistung Σ", "Strom max", "Frequenz", "cos φ Σ", "Sternpunkt",
                              "Alarme"})
        EXPECT_TRUE(tiles.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(view.sideTexts().contains(QStringLiteral("Energiezähler Σ")));
    EXPECT_TRUE(view.sideTexts().contains(QStringLiteral("Bezug")));
    EXPECT_FALSE(view.sideTexts().contains(QStringLiteral("Zwischenzähler")));  // no sub-meters
    EXPECT_FALSE(view.staleNotice()->isVisibleTo(&view));

    // The matrix: empty "Σ / N" cells where the row has no address there.
    EXPECT_NE(view.matrix()->cell(0, 0), nullptr);
    EXPECT_EQ(view.matrix()->cell(0, 3), nullptr);
    EXPECT_NE(view.matrix()->cell(2, 3), nullptr);
    EXPECT_TRUE(view.matrix()->cell(6, 3)->toolTip().startsWith(QStringLiteral("cos φ Σ")));

    // The panel lists rows with live values, left (n + 1) / 2.
    const auto left = view.minMaxPanel()->columnTitles(0);
    const auto right = view.minMaxPanel()->columnTitles(1);
    EXPECT_FALSE(left.isEmpty());
    EXPECT_EQ(left.size(), (left.size() + right.size() + 1) / 2);
    // The demo meter has no clear button; the app reset reports at once.
    EXPECT_EQ(view.minMaxPanel()->clearDeviceButton(), nullptr);
    view.minMaxPanel()->resetAppButton()->click();
    EXPECT_EQ(view.minMaxPanel()->message()->text(), QStringLiteral("✓ Min/Max der App zurückgesetzt."));
}

TEST_F(LiveViewFixture, SubMeterCardListsTheMetersSubMetersWithTheirEnergy) {
    LiveView view(demo());
    SubMeter stage;
    stage.name = "Bühne";
    stage.start = clock().now() - std::chrono::hours(1);
    stage.baseline = 0;
    stage.price = 0.35;
    monitor->subMeters().upsert(stage);
    monitor->start();
    ASSERT_TRUE(online());
    ASSERT_TRUE(loop.runUntil([&] { return view.sideTexts().contains(QStringLiteral("Zwischenzähler")); },
                              std::chrono::seconds(10)));
    const auto texts = view.sideTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Bühne")));
    // The demo meter's import counter is far from 0, so the energy is a kWh or MWh figure with a cost.
    const auto at = texts.indexOf(QStringLiteral("Bühne"));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, texts.size());
    EXPECT_TRUE(texts[at + 1].endsWith(QStringLiteral("Wh"))) << texts[at + 1].toStdString();
    EXPECT_TRUE(texts[at + 2].startsWith(QStringLiteral("1 h 0 min · "))) << texts[at + 2].toStdString();
    // The card comes between the phasor card and the energy card.
    EXPECT_LT(texts.indexOf(QStringLiteral("Zwischenzähler")), texts.indexOf(QStringLiteral("Energiezähler Σ")));
    monitor->subMeters().remove(stage.id);
}

TEST_F(LiveViewFixture, PickerStoresTheSourceAndHandsItOn) {
    LiveView view(demo());
    ASSERT_NE(view.sourcePicker(), nullptr);  // the demo meter is read as a Janitza meter
    EXPECT_EQ(view.effectiveSource(), MinMaxSource::device);
    view.sourcePicker()->button(static_cast<int>(MinMaxSource::app))->click();
    EXPECT_EQ(UserDefaults::standard().get(LiveFigures::sourceKey)->get<std::string>(), "Seit Verbindung");
    EXPECT_EQ(view.effectiveSource(), MinMaxSource::app);
    EXPECT_TRUE(view.minMaxPanel()->sourceLine()->text().startsWith(QStringLiteral("Quelle: App")));
}

TEST_F(LiveViewFixture, ForeignProfileHasNoPickerAndAlwaysUsesAppValues) {
    LiveFigures::storeSource(MinMaxSource::device);
    Device d;
    d.kind = ConnectionKind::tcp;
    d.host = "127.0.0.1";
    d.profileID = "eastron-sdm630";
    monitor = DeviceMonitor::make(d);
    ASSERT_FALSE(monitor->profile().isJanitzaNative);
    LiveView view(monitor);
    EXPECT_EQ(view.sourcePicker(), nullptr);
    EXPECT_EQ(view.effectiveSource(), MinMaxSource::app);
}

TEST_F(LiveViewFixture, StoppedMeterWithValuesIsGreyedWithTheNotice) {
    LiveView view(demo());
    monitor->start();
    ASSERT_TRUE(online());
    monitor->stop();
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_TRUE(view.staleNotice()->isVisibleTo(&view));
    EXPECT_TRUE(view.staleNotice()->text().contains(QStringLiteral("aus – grau: letzte Werte von ")));
}

TEST_F(LiveViewFixture, ClearingTheMetersMemoryReportsItsResult) {
    ModbusTCPServer server(0, std::make_shared<DemoDevice>(), 30);
    server.run();
    Device d;
    d.name = "Hauptverteiler";
    d.host = "127.0.0.1";
    d.port = server.port();
    d.pollInterval = 0.5;
    d.timeout = 1;
    monitor = DeviceMonitor::make(d);
    MinMaxPanel panel(monitor, MinMaxSource::device);
    ASSERT_NE(panel.clearDeviceButton(), nullptr);
    EXPECT_FALSE(panel.clearDeviceButton()->isEnabled());  // idle
    monitor->start();
    ASSERT_TRUE(online());
    panel.refresh();
    EXPECT_TRUE(panel.clearDeviceButton()->isEnabled());
    panel.clearDevice();
    EXPECT_FALSE(panel.clearDeviceButton()->isEnabled());  // busy
    ASSERT_TRUE(loop.runUntil([&] { return !panel.message()->isHidden(); }, std::chrono::seconds(10)));
    EXPECT_EQ(panel.message()->text(), QStringLiteral("✓ Min/Max im Gerät gelöscht – Werte werden neu eingelesen."));
    monitor->stop();
    panel.refresh();
    EXPECT_FALSE(panel.clearDeviceButton()->isEnabled());
}

TEST_F(LiveViewFixture, IsTheFirstTabOfTheMeterPage) {
    DeviceDetailView page(demo());
    page.selectTab(DetailTab::live);
    EXPECT_NE(qobject_cast<LiveView*>(page.content()), nullptr);
}

}  // namespace
}  // namespace qv
