#include "Quorvantis/meters/DeviceMonitor.h"

#include <ctime>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/PollLoop.h"
#include "Quorvantis/recording/CSVRecorder.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "core/foundation/ErrorText.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfiles.h"
#include "platform/SerialQueue.h"

namespace qv {

std::shared_ptr<DeviceMonitor> DeviceMonitor::make(Device device, bool client) {
    return std::make_shared<DeviceMonitor>(std::move(device), client);
}

DeviceMonitor::DeviceMonitor(Device device, bool client)
    : device_(std::move(device)),
      client_(client),
      alarms_(std::make_unique<AlarmEngine>(device_.id, device_.name, client_)),
      subMeters_(std::make_unique<SubMeterStore>(device_.id, client_)) {}

// Releasing a monitor ends its loop (the loop holds it only weakly) and closes a recording; the
// store stops a meter before it drops it, which also closes the connection.
DeviceMonitor::~DeviceMonitor() {
    if (task_) task_->cancel();
    journalFlush_.cancel();
}

DeviceMemoryModel& DeviceMonitor::memory() {
    if (!memory_) {
        memory_ = std::make_shared<DeviceMemoryModel>(weak_from_this());
        // The consumption's cost uses the first price among the meter's sub-meters.
        memory_->price = [weak = weak_from_this()]() -> std::optional<double> {
            const auto self = weak.lock();
            return self ? self->subMeters_->firstPrice() : std::nullopt;
        };
    }
    return *memory_;
}

void DeviceMonitor::changed() {
    if (onChange) onChange();
}

void DeviceMonitor::setChartSelection(std::set<int> selection) {
    chartSelection_ = std::move(selection);
    changed();
}

std::shared_ptr<SerialQueue> DeviceMonitor::ioQueue() {
    if (!ioQueue_) ioQueue_ = std::make_shared<SerialQueue>("quorvantis.monitor.io");
    return ioQueue_;
}

void DeviceMonitor::sendAction(const std::string& name, const nlohmann::json& payload) const {
    if (auto* sender = RemoteActionSender::installed()) sender->send(name, payload);
}

bool DeviceMonitor::isRunning() const { return client_ ? remoteRunning_ : task_ != nullptr; }

DeviceProfile DeviceMonitor::profile() const {
    if (device_.kind == ConnectionKind::demo) return DeviceProfiles::profile(DeviceProfiles::janitzaID);
    return DeviceProfiles::profile(device_.profileID);
}

void DeviceMonitor::start() {
    if (client_) {
        sendAction("meter.connect", MeterRef{device_.id}.toJSON());
        return;
    }
    if (task_) return;
    setStatus(Status::connecting());
    undelivered_ = UndeliveredValues{};
    notDelivered_.clear();
    measuresNeutral_ = false;
    neutralSeen_ = false;
    // A meter that cannot even start (a record this build cannot poll) shows why on its own entry;
    // the program and the other meters go on.
    try {
        transport_ = device_.makeTransport();

        PollLoop::Setup setup;
        setup.monitor = weak_from_this();
        setup.transport = transport_;
        setup.queue = ioQueue();
        setup.interval = PollLoop::clampInterval(device_.pollInterval);
        auto read = profile();
        if (read.isJanitzaNative) {
            setup.modelHint = modelHint(read.id);
        } else {
            setup.profile = std::make_shared<const DeviceProfile>(std::move(read));
        }
        task_ = PollLoop::start(std::move(setup));
    } catch (const std::exception& error) {
        task_.reset();
        transport_.reset();
        setStatus(Status::error(startFailureText(ErrorText::of(error))));
    }
    changed();
}

std::string DeviceMonitor::startFailureText(const std::string& reason) {
    return reason.empty() ? "Start fehlgeschlagen" : "Start fehlgeschlagen: " + reason;
}

void DeviceMonitor::stop() {
    if (client_) {
        sendAction("meter.disconnect", MeterRef{device_.id}.toJSON());
        return;
    }
    if (task_) {
        task_->cancel();
        task_.reset();
    }
    if (transport_) {
        // Queued behind an exchange in flight, never beside it.
        auto queue = ioQueue();
        auto transport = std::move(transport_);
        queue->async([queue, transport] { transport->close(); });
        transport_.reset();
    }
    setStatus(Status::idle());
    alarms_->reset();
    stopRecording();
    changed();
}

void DeviceMonitor::updateDevice(Device device) {
    if (client_) {
        device_ = std::move(device);
        alarms_->setDeviceName(device_.name);
        changed();
        return;
    }
    const bool wasRunning = task_ != nullptr;
    const auto since = alarms_->lastSuccess();
    const bool lost = alarms_->commLost();
    reconnecting_ = wasRunning;
    stop();
    device_ = std::move(device);
    alarms_->setDeviceName(device_.name);
    if (wasRunning) {
        start();
        alarms_->restoreCommLoss(since, lost);
    }
    reconnecting_ = false;
    changed();
}

void DeviceMonitor::fail(const std::string& text) {
    ++errorCount_;
    setStatus(Status::error(text));
    changed();
    alarms_->communicationFailed(clock().now());
}

void DeviceMonitor::setStatus(Status status) {
    if (status == status_) return;
    status_ = std::move(status);
    noteJournal();
    auto& hooks = MeterHooks::shared();
    if (hooks.blackboxStatus)
        hooks.blackboxStatus(device_.id, device_.name, blackboxSite(), status_, alarms_->config().commLossEnabled,
                             clock().now());
    if (status_.state == Status::State::idle && !reconnecting_ && hooks.powerAlarmsStopped)
        hooks.powerAlarmsStopped(device_.id);
    changed();
}

std::optional<std::string> DeviceMonitor::blackboxSite() const {
    const auto& hooks = MeterHooks::shared();
    if (!hooks.siteName) return std::nullopt;
    return hooks.siteName("meter:" + device_.id);
}

std::optional<std::string> DeviceMonitor::offlineText() const {
    switch (status_.state) {
    case Status::State::idle: return std::string("aus");
    case Status::State::connecting: return std::string("verbindet \u2026");
    case Status::State::online: return std::nullopt;
    case Status::State::error:
        if (!lastUpdate_) return std::string("nicht verbunden");
        return "getrennt seit " + sinceText(*lastUpdate_, clock().now());
    }
    return std::nullopt;
}

std::string DeviceMonitor::sinceText(Date date, Date now) {
    auto local = [](Date time) {
        const std::time_t t = std::chrono::system_clock::to_time_t(time);
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
    };
    const auto d = local(date);
    const auto n = local(now);
    const std::string time = fmt::format("{:02d}:{:02d}", d.tm_hour, d.tm_min);
    if (d.tm_year == n.tm_year && d.tm_mon == n.tm_mon && d.tm_mday == n.tm_mday) return time;
    return fmt::format("{:02d}.{:02d}. ", d.tm_mday, d.tm_mon + 1) + time;
}

std::optional<std::string> DeviceMonitor::modelHint(std::string_view profileID) {
    if (profileID == DeviceProfiles::korvennaVerteilerID || profileID == DeviceProfiles::usbBridgeID)
        return std::string("UMG 96RM (USB, vermutl. -P/-CBM)");
    return std::nullopt;
}

}  // namespace qv
