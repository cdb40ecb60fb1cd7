#pragma once
// Virtual time, a health engine that writes nothing, the shared power alarms reset to their
// defaults and attached to it, and stored limits the test may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "core/limits/Limits.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qvtest {

class PowerAlarmsFixture : public ::testing::Test {
protected:
    qv::FakeClock fake;
    qv::ScopedClock scoped{fake};
    qv::PowerAlarms& alarms = qv::PowerAlarms::shared();
    std::unique_ptr<qv::NetHealth> health;

    void SetUp() override {
        qv::NetHealth::dryRun = true;
        qv::UserDefaults::standard().remove(std::string(qv::LimitSettings::key));
        qv::Limits::reload();
        health = std::make_unique<qv::NetHealth>(std::filesystem::temp_directory_path() /
                                                 ("qv-power-alarms-test-" + std::to_string(::getpid())));
        alarms = qv::PowerAlarms();
        alarms.attach(health.get());
    }
    void TearDown() override {
        alarms = qv::PowerAlarms();
        health.reset();
        qv::UserDefaults::standard().remove(std::string(qv::LimitSettings::key));
        qv::Limits::reload();
        qv::NetHealth::dryRun = false;
    }

    void advance(double seconds) { fake.advance(qv::fromSeconds(seconds)); }

    // Stores the default limits as changed by `edit`.
    void storeLimits(const std::function<void(qv::LimitSettings&)>& edit) {
        qv::LimitSettings settings;
        edit(settings);
        const auto json = settings.encode();
        qv::UserDefaults::standard().setData(std::string(qv::LimitSettings::key),
                                             qv::UserDefaults::Bytes(json->begin(), json->end()));
        qv::Limits::reload();
    }
};

}  // namespace qvtest
