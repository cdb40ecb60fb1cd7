// The toolbar of a meter's page: the proposed recording name, connect/disconnect and the recording
// button by the meter's state, a recording started and stopped through the save panel, the alert
// of a file that cannot be written, and on a client the picker without "Speicher" and its placeholder.
#include "Quorvantis/ui/meters/DeviceDetailView.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/ChartTabView.h"
#include "Quorvantis/ui/meters/DetailPageRules.h"
#include "Quorvantis/ui/meters/OverviewView.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "ui/DemoMeterFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(DetailPageRules, RecordingNameIsTheMeterAndTheUTCTimeWithoutColons) {
    // 2025-05-03 14:05:09.750 UTC
    const auto when = Clock::WallTime(std::chrono::milliseconds(1746281109750LL));
    EXPECT_EQ(detailpage::recordingFileName("Bühne links", when), "Bühne links 2025-05-03T14-05-09.csv");
    EXPECT_EQ(detailpage::recordingFileName("", Clock::WallTime{}), " 1970-01-01T00-00-00.csv");
}

TEST(DetailPageRules, ButtonsFollowRunningRecordingAndMode) {
    EXPECT_EQ(detailpage::connectButton(true).label, "Trennen");
    EXPECT_EQ(detailpage::connectButton(true).symbol, "pause.fill");
    EXPECT_EQ(detailpage::connectButton(false).label, "Verbinden");
    EXPECT_EQ(detailpage::connectButton(false).toolTip, "Abfrage starten (Ctrl+R)");
    EXPECT_EQ(detailpage::recordingButton(false, false).label, "Aufzeichnen");
    EXPECT_EQ(detailpage::recordingButton(true, false).label, "Aufzeichnung stoppen");
    EXPECT_EQ(detailpage::recordingButton(true, false).symbol, "stop.circle.fill");
    EXPECT_EQ(detailpage::recordingButton(false, false).toolTip, "Messwerte als CSV aufzeichnen");
    EXPECT_EQ(detailpage::recordingButton(false, true).toolTip,
              "Messwerte auf dem Server als CSV aufzeichnen – beim Stoppen kommt die Datei in den Downloads-Ordner");
}

class DetailPageFixture : public DemoMeterFixture {
protected:
    DetailPageFixture() { meterName = "Bühne links"; }
    void SetUp() override {
        UserDefaults::standard().remove(DetailTabs::settingKey);
        DemoMeterFixture::SetUp();
    }
    void TearDown() override {
        monitor->stopRecording();
        DemoMeterFixture::TearDown();
    }
};

TEST_F(DetailPageFixture, ConnectRecordAndSettingsButtons) {
    int edits = 0;
    DeviceDetailView page(monitor, [&] { ++edits; });
    EXPECT_NE(qobject_cast<OverviewView*>(page.content()), nullptr);
    EXPECT_EQ(page.connectButton()->text(), QStringLiteral("Verbinden"));
    EXPECT_FALSE(page.recordButton()->isEnabled());
    page.settingsButton()->click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(page.settingsButton()->toolTip(), QStringLiteral("Verbindungseinstellungen"));

    page.connectButton()->click();
    EXPECT_EQ(page.connectButton()->text(), QStringLiteral("Trennen"));
    ASSERT_TRUE(page.recordButton()->isEnabled());

    // The save panel gets the proposed name; the recording runs into the chosen file.
    const auto folder = std::filesystem::temp_directory_path() / ("qv-aufzeichnung-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    QString proposed;
    page.askRecordingFile = [&](const QString& name) -> std::optional<std::filesystem::path> {
        proposed = name;
        return folder / "messung.csv";
    };
    page.recordButton()->click();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Bühne links 20"))) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".csv")));
    ASSERT_TRUE(monitor->recordingURL().has_value());
    EXPECT_EQ(page.recordButton()->text(), QStringLiteral("Aufzeichnung stoppen"));
    page.recordButton()->click();
    EXPECT_FALSE(monitor->recordingURL().has_value());
    EXPECT_EQ(page.recordButton()->text(), QStringLiteral("Aufzeichnen"));

    // Cancelling changes nothing; a file that cannot be written opens the alert until "OK".
    page.askRecordingFile = [](const QString&) { return std::optional<std::filesystem::path>(); };
    page.recordButton()->click();
    EXPECT_FALSE(monitor->recordingURL().has_value());
    EXPECT_EQ(page.recordErrorAlert(), nullptr);
    page.askRecordingFile = [&](const QString&) {
        return std::optional<std::filesystem::path>(folder / "fehlt" / "nirgends" / "x.csv");
    };
    page.recordButton()->click();
    EXPECT_FALSE(monitor->recordingURL().has_value());
    ASSERT_NE(page.recordErrorAlert(), nullptr);
    EXPECT_EQ(page.recordErrorAlert()->text(), QStringLiteral("Aufzeichnung fehlgeschlagen"));
    EXPECT_FALSE(page.recordErrorAlert()->informativeText().isEmpty());
    EXPECT_EQ(page.recordButton()->text(), QStringLiteral("Aufzeichnen"));
    page.recordErrorAlert()->button(QMessageBox::Ok)->click();
    loop.runFor(50ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.recordErrorAlert(), nullptr);
    std::filesystem::remove_all(folder);

    page.connectButton()->click();
    EXPECT_EQ(page.connectButton()->text(), QStringLiteral("Verbinden"));
    EXPECT_FALSE(page.recordButton()->isEnabled());
}

TEST_F(DetailPageFixture, ChartTabAndOnAClientTheMemoryPlaceholder) {
    {
        DeviceDetailView page(monitor);
        page.picker()->button(static_cast<int>(DetailTab::chart))->click();
        EXPECT_NE(qobject_cast<ChartTabView*>(page.content()), nullptr);
    }
    EXPECT_EQ(UserDefaults::standard().get(DetailTabs::settingKey), nlohmann::json("Diagramm"));

    clientMode->set(true);
    UserDefaults::standard().set(DetailTabs::settingKey, "Speicher");
    DeviceDetailView client(monitor);
    EXPECT_EQ(client.picker()->buttons().size(), 7);
    EXPECT_EQ(client.picker()->checkedButton(), nullptr);
    QStringList texts;
    for (auto* label : client.content()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nur ohne Client-Modus")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Den Gerätespeicher liest Quorvantis direkt am Messgerät – im Client-Modus geht das noch nicht über den Server.")));
    EXPECT_EQ(client.recordButton()->toolTip(),
              QStringLiteral("Messwerte auf dem Server als CSV aufzeichnen – beim Stoppen kommt die Datei in den Downloads-Ordner"));
}

}  // namespace
}  // namespace qv
