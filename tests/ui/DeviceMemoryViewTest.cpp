// The meter memory window offscreen: the simulated meter (Modbus TCP on 127.0.0.1, Janitza
// profile) with a recorded memory behind a scripted web interface on 127.0.0.1. The window scans
// on first appearance, downloads with a progress display, can be cancelled without keeping
// anything, shows and exports what was loaded, and is the meter page's "Speicher" tab.
#include <QAbstractButton>
#include <QApplication>
#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceMemoryView.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "core/meterweb/HttpStub.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using Seconds = std::chrono::seconds;
using test::StubAnswer;
using test::StubRequest;

// What the meter's web interface answered for its memory, recorded: the list of record 0, a
// counter with two periods of use, one minute of power and a frequency that never answers.
StubAnswer recordedMemory(const StubRequest& request) {
    const std::string& t = request.target;
    if (t == "/data/records/rec0/")
        return test::answer(200, R"([["_PLN[3]","W",2],["_WHSUM[0]","Wh",3],["_FREQ","Hz",4]])");
    if (t.rfind("/data/records/rec", 0) == 0 && t.size() == std::string("/data/records/rec1/").size())
        return test::answer(500, "");
    if (t.rfind("/data/records/rec0/_WHSUM%5B0%5D/", 0) == 0)
        return test::answer(200, R"({"data":[[1769767200,1000000],[1769774400,1100000],[1769799600,1234567]]})");
    if (t.rfind("/data/records/rec0/_PLN%5B3%5D/", 0) == 0)
        return test::answer(200, R"({"data":[[1769767200,1000],[1769767260,2000]]})");
    if (t.rfind("/data/records/rec0/_FREQ/", 0) == 0) return test::hanging();
    return test::answer(404, "");
}

class MemoryWindow : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;

    MemoryWindow() {
        clientMode.emplace(false);
        UserDefaults::standard().remove("detailTab");
        fake.setNow(Clock::WallTime(Seconds(1769904000)));
    }
    ~MemoryWindow() override { clientMode.reset(); }

    void useMeter(ConnectionKind kind, const std::string& profile, std::optional<std::uint16_t> web) {
        Device d;
        d.name = "SIM UMG 96RM";
        d.kind = kind;
        d.host = "127.0.0.1";
        d.profileID = profile;
        monitor = DeviceMonitor::make(d);
        if (web)
            monitor->memory().makeClient = [web] {
                return std::optional<JanitzaWebClient>(JanitzaWebClient("127.0.0.1", *web, 5));
            };
    }
    bool until(const std::function<bool()>& done) {
        return loop.runUntil(
            [&] {
                QApplication::processEvents();
                return done();
            },
            std::chrono::seconds(20));
    }
    template <typename T>
    static T* named(QWidget& in, const char* name) {
        return in.findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(MemoryWindow, MetersWithoutAReadableMemoryShowWhy) {
    struct Case {
        ConnectionKind kind;
        std::string profile;
        std::string title;
    } cases[] = {
        {ConnectionKind::demo, "janitza-umg", "Nur über Ethernet verfügbar"},
        {ConnectionKind::tcp, "eastron-sdm630", "Für dieses Gerät nicht verfügbar"},
    };
    for (const auto& c : cases) {
        useMeter(c.kind, c.profile, std::nullopt);
        DeviceMemoryView view(monitor);
        auto* title = named<QLabel>(view, "placeholderTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), c.title);
        EXPECT_EQ(view.downloadButton(), nullptr);
        EXPECT_FALSE(monitor->memory().isScanning);
    }
}

TEST_F(MemoryWindow, ReadsTheMemoryWithProgressAndCancelKeepsNothing) {
    test::HttpStub stub(recordedMemory);
    useMeter(ConnectionKind::tcp, "janitza-umg", stub.port());
    auto& memory = monitor->memory();
    DeviceMemoryView view(monitor);
    view.resize(1000, 700);
    view.show();
    // First appearance scans: the index and the periods of use.
    ASSERT_TRUE(until([&] { return memory.scanned && !memory.isScanning; }));
    EXPECT_FALSE(memory.error) << *memory.error;
    ASSERT_EQ(memory.sessions.size(), 2u);
    EXPECT_EQ(view.findChildren<QAbstractButton*>(QStringLiteral("sessionRow")).size(), 2);
    auto* heading = named<QLabel>(view, "recordHeading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text().toStdString(), "Aufzeichnung 0 · Minutenwerte");

    // Only the frequency, which never answers: progress shows, "Abbrechen" ends it with nothing loaded.
    memory.selection.clear();
    memory.from = Clock::WallTime(Seconds(1769767000));
    memory.to = Clock::WallTime(Seconds(1769768000));
    auto* frequency = named<QCheckBox>(view, "rec0/_FREQ");
    ASSERT_NE(frequency, nullptr);
    frequency->click();
    ASSERT_TRUE(until([&] { return view.downloadButton()->text().contains(QStringLiteral("Laden (1 Größen)")); }));
    ASSERT_TRUE(view.downloadButton()->isEnabled());
    view.downloadButton()->click();
    ASSERT_TRUE(until([&] { return memory.progressText == "Frequenz (1/1)"; }));
    EXPECT_TRUE(view.progressBar()->isVisible());
    EXPECT_TRUE(view.cancelButton()->isVisible());
    EXPECT_FALSE(view.downloadButton()->isVisible());
    EXPECT_EQ(view.progressLabel()->text().toStdString(), "Frequenz (1/1)");
    view.cancelButton()->click();
    ASSERT_TRUE(until([&] { return !memory.isDownloading; }));
    EXPECT_TRUE(memory.loaded.empty());
    EXPECT_FALSE(memory.loadedRange);
    EXPECT_FALSE(view.progressBar()->isVisible());
    EXPECT_TRUE(view.downloadButton()->isVisible());
    auto* empty = named<QLabel>(*view.results(), "placeholderTitle");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text().toStdString(), "Noch keine Daten geladen");
}

TEST_F(MemoryWindow, ShowsSwitchesAndExportsWhatWasLoaded) {
    test::HttpStub stub(recordedMemory);
    useMeter(ConnectionKind::tcp, "janitza-umg", stub.port());
    auto& memory = monitor->memory();
    DeviceMemoryView view(monitor);
    view.show();
    ASSERT_TRUE(until([&] { return memory.scanned && !memory.isScanning; }));
    // A click on the older period sets the range around it and marks its row.
    auto rows = view.findChildren<QPushButton*>(QStringLiteral("sessionRow"));
    ASSERT_EQ(rows.size(), 2);
    rows[1]->click();
    EXPECT_EQ(memory.from, memory.sessions[1].start - Seconds(300));
    ASSERT_TRUE(until([&] {
        auto now = view.findChildren<QPushButton*>(QStringLiteral("sessionRow"));
        return now.size() == 2 && now[1]->isChecked() && !now[0]->isChecked();
    }));

    memory.selection = {"rec0/_PLN[3]", "rec0/_WHSUM[0]"};
    memory.download();
    ASSERT_TRUE(until([&] { return !memory.isDownloading && !memory.loaded.empty(); }));
    ASSERT_TRUE(until([&] { return named<QLabel>(*view.results(), "loadedLine") != nullptr; }));
    // Power 10:00 and 10:01, counter 10:00 and 12:00 inside the period with its five minutes around.
    const auto loadedLine = named<QLabel>(*view.results(), "loadedLine")->text();
    EXPECT_TRUE(loadedLine.startsWith(QStringLiteral("Geladen: "))) << loadedLine.toStdString();
    EXPECT_TRUE(loadedLine.endsWith(QStringLiteral(" · 4 Werte"))) << loadedLine.toStdString();
    EXPECT_EQ(view.mode(), DeviceMemoryView::Mode::history);
    EXPECT_NE(named<QWidget>(*view.results(), "historyPage"), nullptr);

    // Dragging across a chart zooms all charts; the span can become the download range.
    view.resize(1100, 800);
    ASSERT_TRUE(until([&] {
        auto* chart = view.results()->findChild<QChartView*>();
        return chart && chart->isVisible() && chart->chart()->plotArea().isValid();
    }));
    auto* chartView = view.results()->findChild<QChartView*>();
    const auto at = [&](long s) {
        return chartView->chart()->mapToPosition(QPointF(1769767200.0 * 1000 + static_cast<double>(s) * 1000, 1500));
    };
    const auto send = [&](QEvent::Type type, QPointF where, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, chartView->viewport()->mapToGlobal(where),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(chartView->viewport(), &event);
    };
    const auto charts = view.results()->findChildren<QChartView*>();
    ASSERT_EQ(charts.size(), 2);  // power, then the counters
    // Hovering one chart shows the cursor, a dot and a tooltip in every chart with a value near by.
    send(QEvent::MouseMove, at(30), Qt::NoButton);
    for (auto* chart : charts) {
        EXPECT_FALSE(chart->property("hoverTitle").toString().isEmpty());
        EXPECT_EQ(chart->property("hoverDots").toInt(), 1);
    }
    // While dragging every chart shows the band and no cursor values.
    send(QEvent::MouseButtonPress, at(3600), Qt::LeftButton);
    send(QEvent::MouseMove, at(1800), Qt::LeftButton);  // right to left, half an hour
    for (auto* chart : charts) {
        EXPECT_TRUE(chart->property("dragBand").toBool());
        EXPECT_EQ(chart->property("hoverDots").toInt(), 0);
    }
    send(QEvent::MouseButtonRelease, at(1800), Qt::NoButton);
    for (auto* chart : charts) EXPECT_FALSE(chart->property("dragBand").toBool());
    ASSERT_TRUE(until([&] {
        auto* caption = named<QLabel>(*view.results(), "historyCaption");
        return caption && caption->text().startsWith(QStringLiteral("Zoom: "));
    }));
    QPushButton* take = nullptr;
    for (auto* b : view.results()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Diesen Bereich als Zeitraum übernehmen")) take = b;
    ASSERT_NE(take, nullptr);
    take->click();
    const auto near = [](Clock::WallTime t, long s) {
        return std::abs(std::chrono::duration<double>(t - Clock::WallTime(Seconds(1769767200 + s))).count()) < 120;
    };
    EXPECT_TRUE(near(memory.from, 1800));
    EXPECT_TRUE(near(memory.to, 3600));

    view.setMode(DeviceMemoryView::Mode::summary);
    auto* table = named<QTableWidget>(*view.results(), "summaryTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text().toStdString(), "2");
    EXPECT_EQ(table->item(1, 3)->text().toStdString(), "\u2014 Wh");  // a counter has no mean

    view.setMode(DeviceMemoryView::Mode::consumption);
    EXPECT_NE(named<QLabel>(*view.results(), "consumptionTotal"), nullptr);
    EXPECT_NE(named<QLabel>(*view.results(), "integratedEnergy"), nullptr);
    // The day's bar is hovered anywhere in its day, not only where the bar is drawn.
    ASSERT_TRUE(until([&] {
        auto* bars = view.results()->findChild<QChartView*>();
        return bars && bars->isVisible() && bars->chart()->plotArea().isValid();
    }));
    auto* bars = view.results()->findChild<QChartView*>();
    const auto hoverBars = [&](long s) {
        const auto where = bars->chart()->mapToPosition(
            QPointF(1769767200.0 * 1000 + static_cast<double>(s) * 1000, 0), bars->chart()->series().front());
        QMouseEvent move(QEvent::MouseMove, where, bars->viewport()->mapToGlobal(where), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bars->viewport(), &move);
        return bars->property("tooltipTitle").toString().toStdString();
    };
    const auto barsOpacity = [&] { return static_cast<QAreaSeries*>(bars->chart()->series().front())->color().alphaF(); };
    EXPECT_EQ(hoverBars(3600), "Freitag, 30. Januar 2026");
    EXPECT_NEAR(barsOpacity(), 0.4, 0.01);  // the others are dimmed while one is hovered
    EXPECT_EQ(hoverBars(3 * 86400), "");  // no bar that day
    EXPECT_NEAR(barsOpacity(), 1.0, 0.01);

    const auto folder = std::filesystem::temp_directory_path() / ("qv-memory-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    QString proposed;
    view.askSaveLocation = [&](const QString& name) -> std::optional<QString> {
        proposed = name;
        return QString::fromStdString((folder / "out.csv").string());
    };
    named<QPushButton>(*view.results(), "export")->click();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("SIM UMG 96RM Speicher 2026-01-30")));
    std::ifstream in(folder / "out.csv");
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), memory.csv());
    EXPECT_FALSE(written.str().empty());

    // A cancelled dialog writes nothing.
    std::filesystem::remove(folder / "out.csv");
    view.askSaveLocation = [](const QString&) { return std::optional<QString>(); };
    view.exportCSV();
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
    std::filesystem::remove_all(folder);
}

TEST_F(MemoryWindow, IsTheMeterPagesMemoryTabOutsideClientMode) {
    useMeter(ConnectionKind::demo, "janitza-umg", std::nullopt);
    {
        DeviceDetailView page(monitor);
        page.selectTab(DetailTab::memory);
        EXPECT_NE(dynamic_cast<DeviceMemoryView*>(page.content()), nullptr);
    }
    clientMode->set(true);
    DeviceDetailView page(monitor);
    page.selectTab(DetailTab::memory);
    EXPECT_EQ(dynamic_cast<DeviceMemoryView*>(page.content()), nullptr);
}

}  // namespace
}  // namespace qv
