// Live figures that change with every poll: the fit rule (shrink to the least scale, then cut), the
// transition on a changed text only, and the live page keeping its number widgets across polls so
// the transition can run at all.
#include "Quorvantis/ui/meters/NumberText.h"

#include <QCoreApplication>
#include <QImage>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/LiveKPIStrip.h"
#include "Quorvantis/ui/meters/PhaseMatrixView.h"
#include "platform/RunLoopMainQueue.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

TEST(NumberTextFit, ShrinksToTheLeastScaleBeforeCutting) {
    struct Case {
        double natural, available, least;
        double scale;
        bool cut;
    };
    const Case cases[] = {
        {100, 120, 0.7, 1.0, false},  // fits
        {100, 100, 0.7, 1.0, false},  // exactly
        {100, 80, 0.7, 0.8, false},   // shrinks just enough
        {100, 70, 0.7, 0.7, false},   // at the least scale, still whole
        {100, 50, 0.7, 0.7, true},    // even 70 % is too wide: cut
        {100, 50, 0.6, 0.6, true},
        {0, 10, 0.7, 1.0, false},     // empty text
    };
    for (const auto& c : cases) {
        const auto fit = fitText(c.natural, c.available, c.least);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.natural << " in " << c.available;
        EXPECT_EQ(fit.cut, c.cut) << c.natural << " in " << c.available;
    }
}

bool waitUntil(const std::function<bool()>& done) {
    return qvtest::waitRunning(done, std::chrono::seconds(3),
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

TEST(NumberTextWidget, OnlyAChangedTextStartsTheTransition) {
    NumberText number(0.7);
    number.setNumber(QStringLiteral("230,1"));
    EXPECT_FALSE(number.inTransition());  // the first value appears at once
    number.setNumber(QStringLiteral("230,1"));
    EXPECT_FALSE(number.inTransition());
    number.setNumber(QStringLiteral("231,4"));
    EXPECT_TRUE(number.inTransition());
    EXPECT_EQ(number.text(), QStringLiteral("231,4"));  // checks read the new text at once
    EXPECT_TRUE(waitUntil([&] { return !number.inTransition(); }));
}

TEST(NumberTextWidget, NarrowWidthShrinksThenCuts) {
    NumberText number(0.7);
    number.setNumber(QStringLiteral("12.345,678"));
    const int natural = number.sizeHint().width();
    EXPECT_LE(number.minimumSizeHint().width(), static_cast<int>(natural * 0.7) + 1);
    number.resize(natural, number.sizeHint().height());
    EXPECT_FALSE(number.fit().cut);
    EXPECT_DOUBLE_EQ(number.fit().scale, 1.0);
    number.resize(natural * 85 / 100, number.sizeHint().height());
    EXPECT_LT(number.fit().scale, 1.0);
    EXPECT_FALSE(number.fit().cut);
    number.resize(natural / 2, number.sizeHint().height());
    EXPECT_TRUE(number.fit().cut);
    // It still paints something (the cut text) in that width.
    QImage image(number.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    number.render(&image);
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(inked);
}

class LivePageNumbers : public ::testing::Test {
protected:
    void TearDown() override {
        if (monitor) monitor->stop();
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;
};

TEST_F(LivePageNumbers, WidgetsSurviveAPollAndAnimateTheirChange) {
    Device d;
    d.name = "Demo-Zähler";
    d.kind = ConnectionKind::demo;
    monitor = DeviceMonitor::make(d);
    monitor->start();
    ASSERT_TRUE(loop.runUntil([&] { return monitor->status().state == MeterStatus::State::online; },
                              std::chrono::seconds(10)));
    LiveKPIStrip strip(monitor);
    PhaseMatrixView matrix(monitor, MinMaxSource::app);
    auto* tileNumber = strip.number(0);  // active power Σ
    auto* cell = matrix.cell(0, 0);
    const auto before = tileNumber->text();
    // The demo meter's active power moves from poll to poll.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            strip.refresh();
            return tileNumber->text() != before;
        },
        std::chrono::seconds(10)));
    matrix.refresh();
    EXPECT_EQ(strip.number(0), tileNumber);
    EXPECT_TRUE(tileNumber->inTransition());
    EXPECT_EQ(matrix.cell(0, 0), cell);
    EXPECT_EQ(matrix.cell(0, 3), nullptr);
}

}  // namespace
}  // namespace qv
