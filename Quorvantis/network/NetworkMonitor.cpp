// The network monitor's construction, configuration, start, stop and periodic tasks.
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/AttachedHealth.h"
#include "Quorvantis/network/HealthHandoff.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/MANet.h"
#include "NetCore/lighting/SACN.h"
#include "NetCore/net/MulticastJoiner.h"
#include "NetCore/net/UDPSocket.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/devicenaming/DeviceNameFollower.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/netextras/ExtrasAccumulator.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/UIThrottle.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/migration/LegacyMigration.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

constexpr const char* importNoteKey = "network.importNote";

void sendAction(const std::string& name) {
    if (auto* sender = RemoteActionSender::installed()) sender->send(name, nlohmann::json::object());
}

}  // namespace

// One periodic task: a chain of delayed passes on the main queue, ended by cancel().
struct MonitorTask {
    bool cancelled = false;
    TimerHandle pending;

    void cancel() {
        cancelled = true;
        pending.cancel();
    }
};

namespace {

// Runs `pass` after `delay`, and again after the seconds each pass returns. The task refers to
// the monitor weakly: once the monitor is gone the body is skipped and `goneDelay` is waited.
template <class Pass>
void schedule(std::shared_ptr<MonitorTask> task, std::weak_ptr<NetworkMonitor*> monitor,
              Clock::Duration delay, Pass pass, double goneDelay) {
    task->pending = mainQueue().postAfter(delay, [task, monitor, pass, goneDelay] {
        if (task->cancelled) return;
        double next = goneDelay;
        if (auto self = monitor.lock(); self && *self) next = pass(**self);
        if (task->cancelled) return;
        schedule(task, monitor, fromSeconds(next), pass, goneDelay);
    });
}

// As schedule, for a round that ends later: `round` gets the monitor and a completion to call on
// the main queue once the round has ended, and returns nothing; the next round follows `next`
// seconds after the round began (never less than 0), or `goneDelay` once the monitor is gone.
template <class Round, class Next>
void scheduleRound(std::shared_ptr<MonitorTask> task, std::weak_ptr<NetworkMonitor*> monitor, Clock::Duration delay,
                   Round round, Next next, double goneDelay) {
    task->pending = mainQueue().postAfter(delay, [task, monitor, round, next, goneDelay] {
        if (task->cancelled) return;
        auto self = monitor.lock();
        if (!self || !*self) {
            scheduleRound(task, monitor, fromSeconds(goneDelay), round, next, goneDelay);
            return;
        }
        const auto began = clock().monotonicNow();
        round(**self, [task, monitor, round, next, goneDelay, began] {
            if (task->cancelled) return;
            double after = goneDelay;
            if (auto alive = monitor.lock(); alive && *alive)
                after = std::max(0.0, next(**alive, toSeconds(clock().monotonicNow() - began)));
            scheduleRound(task, monitor, fromSeconds(after), round, next, goneDelay);
        });
    });
}

}  // namespace

NetworkMonitor::NetworkMonitor(bool client) : NetworkMonitor(defaultKey, Ports{}, client) {}

NetworkMonitor::NetworkMonitor(std::string key, Ports ports, bool client)
    : key_(std::move(key)),
      ports_(ports),
      client_(client),
      interfaces_(listInterfaces()),
      extras_(std::make_shared<ExtrasAccumulator>()),
      lastDrain_(clock().now()),
      self_(std::make_shared<NetworkMonitor*>(this)) {
    nameFollower_ = std::make_unique<DeviceNameFollower>();
    load();
    if (config_.autoStart && !client_ && !ToolMode::active()) start();
}

NetworkMonitor::~NetworkMonitor() {
    *self_ = nullptr;
    // A monitor dropped while running takes the board discovery and polling it started with it.
    if (isRunning_) TovrelindaxStore::shared().stopIfOrphaned();
    if (healthCalls_) healthCalls_->detach();  // the engine holds the monitor weakly
    *roundStop_ = true;
    for (auto& task : tasks_) task->cancel();
}

int NetworkMonitor::observe(Observer observer) {
    const int token = nextObserver_++;
    observers_[token] = std::move(observer);
    return token;
}

void NetworkMonitor::unobserve(int token) { observers_.erase(token); }

void NetworkMonitor::announceChange() {
    // A copy: an observer may unobserve itself.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers)
        if (observer) observer();
}

void NetworkMonitor::load() {
    if (client_) return;
    const auto stored = StoredJSON::read(key_);
    if (!stored) return;
    auto decoded = NetConfig::fromJSON(*stored);
    // Undecodable data stays stored until the next save overwrites it.
    if (!decoded) return;
    config_ = std::move(*decoded);
    save();
}

void NetworkMonitor::save() {
    if (auto data = StoredJSON::data(nlohmann::ordered_json(config_.toJSON()))) SettingsStore::set(*data, key_);
}

void NetworkMonitor::setConfig(NetConfig config) {
    config_ = std::move(config);
    announceChange();
    save();
}

PacketAccumulator& NetworkMonitor::accumulator() {
    if (!accumulator_) accumulator_ = std::make_shared<PacketAccumulator>(extras_);
    return *accumulator_;
}

UIThrottle& NetworkMonitor::ui() {
    if (!ui_) {
        std::weak_ptr<NetworkMonitor*> weak = self_;
        ui_ = std::make_unique<UIThrottle>(5.0, [weak] {
            if (auto self = weak.lock(); self && *self) (*self)->announceChange();
        });
    }
    return *ui_;
}

BonjourBrowser& NetworkMonitor::bonjour() {
    if (!bonjour_) bonjour_ = std::make_unique<BonjourBrowser>();
    return *bonjour_;
}

void NetworkMonitor::start() {
    if (client_) {
        sendAction("net.start");
        return;
    }
    if (isRunning_) return;
    errors_.clear();
    interfaces_ = listInterfaces();
    accumulator();
    const std::shared_ptr<PacketAccumulator> accumulator = accumulator_;

    try {
        artSocket_ = std::make_unique<UDPSocket>(ports_.artnet, "artnet");
        artSocket_->start([accumulator](const UDPPacket& packet) { accumulator->handleArtNet(packet); });
    } catch (const std::exception& error) {
        artSocket_.reset();
        errors_.push_back(std::string("Art-Net: ") + error.what());
    }

    try {
        sacnSocket_ = std::make_unique<UDPSocket>(ports_.sacn, "sacn");
        sacnSocket_->start([accumulator](const UDPPacket& packet) { accumulator->handleSACN(packet); });
        sacnJoins_ = std::make_unique<MulticastJoiner>();
        const auto configured = config_.sacnUniverseSet();
        std::vector<int> universes(configured.begin(), configured.end());
        universes.push_back(SACN::discoveryUniverse);
        joinGroups(universes, false);
    } catch (const std::exception& error) {
        sacnSocket_.reset();
        errors_.push_back(std::string("sACN: ") + error.what());
    }

    struct Receiver {
        std::uint16_t port;
        MANet::Version version;
        const std::vector<std::string>* groups;
    };
    const Receiver receivers[] = {{ports_.ma2a, MANet::Version::ma2, &MANet::ma2Groups()},
                                  {ports_.ma2b, MANet::Version::ma2, &MANet::ma2Groups()},
                                  {ports_.ma3, MANet::Version::ma3, &MANet::ma3Groups()}};
    maJoins_ = std::make_unique<MulticastJoiner>();
    const auto maAdapters = interfaces(LightProtocol::manet);
    for (const auto& receiver : receivers) {
        std::unique_ptr<UDPSocket> socket;
        try {
            socket = std::make_unique<UDPSocket>(receiver.port, "manet" + std::to_string(receiver.port));
        } catch (const std::exception& error) {
            errors_.push_back(std::string(MANet::rawValue(receiver.version)) + " (Port " +
                              std::to_string(receiver.port) + "): " + error.what());
            continue;
        }
        const auto version = receiver.version;
        socket->start([accumulator, version](const UDPPacket& packet) { accumulator->handleMANet(packet, version); });
        for (const auto& adapter : maAdapters)
            for (const auto& group : *receiver.groups) maJoins_->join(group, adapter.address);
        maSockets_.push_back(std::move(socket));
        maSocketGroups_.push_back(*receiver.groups);
    }

    applyProtocolFilters();
    bonjour().start();
    isRunning_ = true;
    announceChange();

    std::string active;
    for (const auto& adapter : activeInterfaces())
        active += (active.empty() ? "" : ", ") + adapter.displayName + " " + adapter.subnet();
    log(NetEvent::Level::info, "Überwachung gestartet auf " + active, "Netzwerk");
    auto& defaults = UserDefaults::standard();
    if (auto note = defaults.get(importNoteKey); note && note->is_string()) {
        log(NetEvent::Level::info, "Einstellungen übernommen: " + note->get<std::string>(), "Netzwerk");
        defaults.remove(importNoteKey);
    }
    if (activeInterfaces().empty())
        log(NetEvent::Level::warning,
            "Kein Kabel-Adapter mit IP-Adresse – WLAN wird nie automatisch überwacht. Netzwerkkabel anschließen "
            "oder WLAN im Adapter-Fenster ausdrücklich anhaken.",
            "Netzwerk");
    // Each migration message once per process.
    for (const auto& message : std::exchange(LegacyMigration::messages(), {}))
        log(NetEvent::Level::info, message, "System");
    startTasks();
    TovrelindaxStore::shared().start(*this);
}

void NetworkMonitor::startTasks() {
    const std::weak_ptr<NetworkMonitor*> weak = self_;
    auto add = [&](Clock::Duration first, auto pass, double goneDelay) {
        auto task = std::make_shared<MonitorTask>();
        schedule(task, weak, first, pass, goneDelay);
        tasks_.push_back(std::move(task));
    };
    using std::chrono::seconds;
    add(seconds(0), [](NetworkMonitor& m) { m.refreshPackets(); return 1.0; }, 1.0);
    add(seconds(0), [](NetworkMonitor& m) { m.refreshTimecode(); return 0.1; }, 0.1);
    // The system ARP read of the network extras begins with the adapter check; here the check alone.
    add(seconds(0), [](NetworkMonitor& m) { m.checkInterfaceChanges(); return 30.0; }, 30.0);
    add(seconds(0), [](NetworkMonitor& m) { m.sendArtPoll(); return m.config().safeArtPollInterval(); }, 10.0);
    auto addRound = [&](auto round, auto next, double goneDelay) {
        auto task = std::make_shared<MonitorTask>();
        scheduleRound(task, weak, seconds(0), round, next, goneDelay);
        tasks_.push_back(std::move(task));
    };
    // Paced from round start to round start: a round that took the whole interval is followed at once.
    addRound([](NetworkMonitor& m, std::function<void()> done) { m.pingAll(std::move(done)); },
             [](NetworkMonitor& m, double took) { return m.config().safePingInterval() - took; }, 1.0);
    add(seconds(15), [](NetworkMonitor& m) { m.checkMulticastHealth(); return 15.0; }, 15.0);
    add(seconds(5), [](NetworkMonitor& m) { m.pollLuminex(); return 10.0; }, 10.0);
    // A full interval after each round ends.
    addRound([](NetworkMonitor& m, std::function<void()> done) { m.pollSNMP(std::move(done)); },
             [](NetworkMonitor& m, double) { return m.config().safeSnmpInterval(); }, 15.0);
}

void NetworkMonitor::sendArtPoll() {
    if (!artSocket_) return;
    const auto poll = ArtNet::pollPacket();
    for (const auto& adapter : interfaces(LightProtocol::artnet)) {
        UDPSocket::send(poll, adapter.broadcast, ports_.artnet, adapter.index);
        UDPSocket::send(poll, "255.255.255.255", ports_.artnet, adapter.index);
    }
}

void NetworkMonitor::stop() {
    if (client_) {
        sendAction("net.stop");
        return;
    }
    for (auto& task : tasks_) task->cancel();
    tasks_.clear();
    *roundStop_ = true;
    roundStop_ = std::make_shared<bool>(false);
    if (artSocket_) artSocket_->close();
    if (sacnSocket_) sacnSocket_->close();
    artSocket_.reset();
    sacnSocket_.reset();
    sacnJoins_.reset();
    for (auto& socket : maSockets_) socket->close();
    maSockets_.clear();
    maSocketGroups_.clear();
    maJoins_.reset();
    joinedGroups_.clear();
    discoveryJoined_.clear();
    bonjour().stop();
    TovrelindaxStore::shared().stop();
    isRunning_ = false;
    announceChange();
    log(NetEvent::Level::info, "Überwachung gestoppt", "Netzwerk");
    if (const auto& reset = HealthHandoff::shared().lightingReset) reset("Überwachung gestoppt");
}

void NetworkMonitor::restart() {
    if (client_) {
        sendAction("net.restart");
        return;
    }
    if (!isRunning_) return;
    stop();
    start();
}

void NetworkMonitor::setStateForTests(const std::string& deviceID, DeviceState state) {
    states_[deviceID] = std::move(state);
    ui().note("states", uiSignature(states_), clock().now());
}

void NetworkMonitor::injectForPreview(std::map<std::string, DeviceState> states, std::vector<MANetStation> stations) {
    states_ = std::move(states);
    ui().note("states", uiSignature(states_), clock().now());
    maStations_ = std::move(stations);
    announceChange();
}

}  // namespace qv
