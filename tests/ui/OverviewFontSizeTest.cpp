// Shrunk live figures keep a valid font size whether their font is given in points or in pixels,
// so the meter overview (whose figures are sized in pixels) draws at every size, 0 included,
// without Qt's "Point size <= 0" warning: checked on the scaling rule, on the overview with the
// running demo meter, and in the real desktop program's output.
#include <QCoreApplication>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "Quorvantis/meters/Device.h"
#include "Quorvantis/ui/meters/NumberText.h"
#include "Quorvantis/ui/meters/OverviewView.h"
#include "Quorvantis/ui/meters/PlaceholderOverlay.h"
#include "support/ProgramProcess.h"
#include "ui/DemoMeterFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(ScaledFont, KeepsPointsOrPixelsAndNeverReachesZero) {
    struct Case {
        double points;  // 0: the font is sized in pixels
        int pixels;
        double scale;
        double wantPoints;
        int wantPixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {10, 0, 1, 10, 0},     {10, 0, 0.5, 5, 0},   {10, 0, 0, 10, 0},   {10, 0, -1, 10, 0},   {10, 0, nan, 10, 0},
        {0, 20, 1, 0, 20},     {0, 20, 0.6, 0, 12},  {0, 20, 0.7, 0, 14}, {0, 1, 0.1, 0, 1},    {0, 20, 0, 0, 20},
    };
    for (const auto& c : cases) {
        QFont font;
        if (c.points > 0) font.setPointSizeF(c.points);
        else font.setPixelSize(c.pixels);
        const QFont scaled = scaledFont(font, c.scale);
        if (c.wantPoints > 0) {
            EXPECT_DOUBLE_EQ(scaled.pointSizeF(), c.wantPoints) << c.points << " × " << c.scale;
        } else {
            EXPECT_EQ(scaled.pixelSize(), c.wantPixels) << c.pixels << " px × " << c.scale;
        }
    }
}

// Counts Qt's "Point size <= 0" warnings while it lives; other messages pass on as before.
class PointSizeWarnings {
public:
    PointSizeWarnings() {
        count_ = 0;
        previous_ = qInstallMessageHandler(&PointSizeWarnings::handle);
    }
    ~PointSizeWarnings() { qInstallMessageHandler(previous_); }
    int count() const { return count_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QStringLiteral("Point size <= 0"))) ++count_;
        else if (previous_) previous_(type, context, text);
    }
    static inline std::atomic<int> count_{0};
    static inline QtMessageHandler previous_ = nullptr;
};

class OverviewFontSize : public DemoMeterFixture {};

TEST_F(OverviewFontSize, TheRunningOverviewDrawsAtEverySizeWithoutAZeroFontSize) {
    PointSizeWarnings warnings;
    OverviewView view(monitor);
    view.resize(0, 0);
    view.show();
    QCoreApplication::processEvents();
    view.placeholder()->connectButton()->click();
    ASSERT_TRUE(until([&] { return !monitor->values().empty() && !view.showsPlaceholder(); }));

    // Each size drawn twice: once as laid out at once, once after the event loop caught up (layouts,
    // the next poll's values, their transitions).
    const QSize sizes[] = {{0, 0}, {1, 1}, {40, 10}, {200, 120}, {1200, 800}, {0, 0}, {320, 900}, {1600, 1000}};
    for (const auto& size : sizes) {
        view.resize(size);
        (void)view.grab();
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
        (void)view.grab();
    }
    EXPECT_EQ(warnings.count(), 0);
}

TEST(OverviewFontSizeProgram, TheDesktopProgramShowingAMetersOverviewWarnsNoZeroFontSize) {
    qvtest::ProgramHome home;
    Device meter;
    meter.id = "3C5D7E9F-1A2B-4C3D-8E4F-5A6B7C8D9E0F";
    meter.name = "Bühne links";
    meter.kind = ConnectionKind::demo;
    meter.pollInterval = 0.2;
    meter.autoConnect = true;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}, {"detailTab", "Übersicht"}});
    const fs::path shots = home.root() / "bilder";
    // The offscreen platform with a display name set: the desktop program, drawn without a screen.
    // The meter's page is taken again after 3 s, so its overview stays open that long.
    qvtest::ProgramProcess program(home, {"DISPLAY=:qv-offscreen", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen",
                                          "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=2",
                                          "QUORVANTIS_SNAPSHOT_AGAIN=3"});
    ASSERT_TRUE(qvtest::waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const std::string output = program.output();
    int warnings = 0;
    for (auto at = output.find("Point size <= 0"); at != std::string::npos; at = output.find("Point size <= 0", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 0) << output.substr(0, 2000);
    // The overview was really shown: the page taken later holds its cards.
    bool overviewShown = false;
    for (const auto& entry : fs::directory_iterator(shots)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        overviewShown = overviewShown ||
                        (text.rfind("Bühne links (später)", 0) == 0 && text.find("Spannung L-N") != std::string::npos);
    }
    EXPECT_TRUE(overviewShown) << program.output();
}

}  // namespace
}  // namespace qv
