#include "Quorvantis/health/HealthModule.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/health/LightingWatch.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "core/foundation/AppFolders.h"
#include "platform/Clock.h"

namespace qv {

HealthModule::HealthModule(const ProcessSetup& setup, NetworkModule& network) : setup_(setup), network_(network) {}

HealthModule::~HealthModule() {
    HealthHandoff::shared() = {};  // its entries point into this module
}

NetHealth& HealthModule::engine() {
    if (!engine_) engine_ = std::make_unique<NetHealth>(AppFolders::data(), setup_.isClient());
    return *engine_;
}

void HealthModule::registerRemote() { NetHealth::registerRemote(engine(), setup_.isClient()); }

void HealthModule::start() {
    auto& health = engine();
    health.attach(&network_.monitor());
    health.startHousekeeping();
    // The monitor's rounds raise and clear their problems through the hand-off; the engine's checks
    // of the round results join it as they are built.
    auto& handoff = HealthHandoff::shared();
    handoff.attach = [this](NetworkMonitor& monitor) {
        if (engine().monitor() != &monitor) engine().attach(&monitor);
    };
    handoff.silence = [this](const std::set<std::string>& ids) { engine().silence(ids); };
    handoff.raise = [this](const ProblemCall& call) { engine().set(call); };
    handoff.observePings = [this](const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                                  const std::map<std::string, DeviceState>& states,
                                  const std::set<std::string>& passive) {
        engine().observePings(devices, replies, states, passive);
    };
    handoff.observeSwitch = [this](const NetDevice& device, const SwitchStatus& status,
                                   const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates) {
        engine().observeSwitch(device, status, previous, rates);
    };
    handoff.observeMulticast = [this](const NetDevice& device, const SwitchStatus& status,
                                      const DeviceState::RateMap& rates) {
        engine().observeMulticast(device, status, rates);
    };
    handoff.observeNodeAnnounces = [this](const std::vector<MANetStation>& stations,
                                          const std::vector<NetDevice>& devices) {
        engine().observeNodeAnnounces(stations, devices, clock().now());
    };
    handoff.forget = [this](const std::string& deviceID) { engine().forget(deviceID); };
    handoff.noteRemotePorts = [this](const std::string& deviceID, const SwitchStatus& reading,
                                     const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                                     const DeviceState::RateMap& multicast) {
        engine().noteRemotePorts(deviceID, reading, previous, rates, multicast);
    };
    // Once a second: the console sessions with their roles, then the lighting watch (a client
    // shows the server's results instead).
    lightingWatch_.attach(&health);
    handoff.observePackets = [this](const std::vector<MANetStation>& stations,
                                    const std::vector<UniverseState>& universes, const std::vector<NetDevice>& devices) {
        if (setup_.isClient()) return;
        engine().observeMA(stations, devices);
        lightingWatch_.evaluate(universes, devices, clock().now());
    };
    handoff.lightingReset = [this](const std::string& reason) { lightingWatch_.reset(reason); };
    handoff.openProblemKeys = [this] {
        std::vector<std::string> keys;
        for (const auto& problem : engine().problems()) keys.push_back(problem.id);
        return keys;
    };
}

void HealthModule::stop() {
    if (!engine_ || setup_.isClient()) return;
    engine_->saveHistory(NetHealth::HistoryWrite::wait);
    engine_->save();
}

}  // namespace qv
