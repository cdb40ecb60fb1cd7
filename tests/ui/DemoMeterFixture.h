#pragma once
// A demo meter's monitor for view tests (polling every 0.2 s once started), on a run loop that also
// passes Qt's events; standalone mode. Stopped at the end.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <optional>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv {

class DemoMeterFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override {
        clientMode.emplace(false);
        Device d;
        d.name = meterName;
        d.kind = ConnectionKind::demo;
        d.pollInterval = 0.2;
        monitor = DeviceMonitor::make(d);
    }
    void TearDown() override {
        monitor->stop();
        clientMode.reset();
    }
    // Runs the loop (at most 10 s) until `done`.
    bool until(const std::function<bool()>& done) {
        return loop.runUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            std::chrono::seconds(10));
    }
    std::string meterName = "Demo-Zähler";  // a fixture that derives may name the meter before SetUp
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;
};

}  // namespace qv
