#pragma once
// Shared fixture of the health engine tests: the network monitor fixture (virtual time on a run
// loop, empty settings, a temporary data folder) with a monitor whose devices the test configures,
// and an engine attached to it whose notices are recorded instead of posted.
#include <memory>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/health/NetHealth.h"
#include "app/network/NetworkTestSupport.h"

namespace qv::test {

struct RecordedNotice {
    std::string title;
    std::string text;
    AlarmEvent::Kind kind;
    AlarmSeverity severity;
};

class HealthFixture : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetHealth> health;
    std::vector<RecordedNotice> notices;

    void SetUp() override {
        NetworkFixture::SetUp();
        NetHealth::dryRun = false;
        monitor = std::make_unique<NetworkMonitor>(key, freePorts());
        health = makeEngine();
        health->attach(monitor.get());
    }

    void TearDown() override {
        health.reset();
        monitor.reset();
        NetworkFixture::TearDown();
    }

    std::unique_ptr<NetHealth> makeEngine() {
        auto engine = std::make_unique<NetHealth>(data);
        engine->setNoticePoster([this](const AlarmEvent& event, const std::string& title) {
            notices.push_back({title, event.text, event.kind, event.severity});
        });
        return engine;
    }

    // A configured device with a fixed id made from `n`.
    NetDevice addDevice(int n, const std::string& name, const std::string& ip, NetDeviceRole role = NetDeviceRole::other,
                        std::optional<std::string> parent = std::nullopt) {
        NetDevice device;
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        device.id = id;
        device.name = name;
        device.ip = ip;
        device.role = role;
        device.parentID = std::move(parent);
        auto config = monitor->config();
        config.devices.push_back(device);
        monitor->setConfig(config);
        return device;
    }

    void setOnline(const NetDevice& device, bool online, std::optional<Clock::WallTime> since = std::nullopt) {
        DeviceState state;
        state.online = online;
        state.since = since.value_or(fake.now());
        monitor->setStateForTests(device.id, state);
    }

    static ProblemDevice of(const NetDevice& device) { return {device.id, device.name, device.monitored}; }

    // The offline problem of a device, as the ping check raises it.
    void offline(const NetDevice& device, bool active, NetSeverity severity = NetSeverity::high) {
        auto call = ProblemCall::forDevice("off/" + device.id, of(device), active, severity, 0, 0);
        call.text = [ip = device.ip] { return "nicht erreichbar (" + ip + ")"; };
        health->set(call);
    }

    // Moves virtual time on, running the notice timers on the way.
    void wait(double seconds) { loop.advance(fromSeconds(seconds)); }

    // The event log's lines, oldest first.
    std::vector<std::string> log() const { return texts(*monitor); }
    std::vector<NetEvent> events() const { return {monitor->events().rbegin(), monitor->events().rend()}; }
};

}  // namespace qv::test
