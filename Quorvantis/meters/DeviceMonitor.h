#pragma once
// The live side of one configured power meter: its poll loop, connection status, live values,
// min/max, chart history, counters, the meter commands, the CSV recording and, in client mode, the
// mirror of the server's monitor. One per meter, created and owned by the meter store, always held
// by std::shared_ptr (the poll loop keeps only a weak reference). Main queue only; the blocking
// Modbus exchanges run on the monitor's own serial queue "quorvantis.monitor.io".
//
//   auto monitor = qv::DeviceMonitor::make(device);
//   monitor->onChange = [&] { view.refresh(); };
//   monitor->start();           // connecting, then online or error with the failure's text
//   ...
//   monitor->stop();            // idle; values, min/max and history stay
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/meters/MeterHistory.h"
#include "Quorvantis/meters/MeterJournal.h"
#include "core/meters/MeterValues.h"
#include "core/meters/UndeliveredValues.h"
#include "core/modbus/DeviceExtreme.h"
#include "core/modbus/MeterIdentity.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace qv {

class CSVRecorder;
class DeviceMemoryModel;
class ModbusTransport;
class PollLoop;
class SerialQueue;
class SubMeterStore;
struct DeviceProfile;
struct MeterRemoteState;
struct MeterHistoryRemoteState;

inline namespace alarms {
class AlarmEngine;
}

class DeviceMonitor : public std::enable_shared_from_this<DeviceMonitor> {
public:
    using Status = MeterStatus;
    using Date = Clock::WallTime;
    using History = MeterHistory;
    using Times = std::unordered_map<int, Date>;

    // History per address: cut back to the newest historyKeep when it grows past historyLimit.
    static constexpr std::size_t historyLimit = MeterHistory::limit;
    static constexpr std::size_t historyKeep = MeterHistory::keep;
    // Register 10085, the meter's fourth current input: measured neutral current above this.
    static constexpr double neutralThreshold = 0.05;

    // `client`: the process mirrors a server's meters (fixed for its life); the monitor hands it to
    // its alarm engine and its sub-meters.
    static std::shared_ptr<DeviceMonitor> make(Device device, bool client = ClientMode::active());
    // Use make(): start() needs shared ownership.
    explicit DeviceMonitor(Device device, bool client = ClientMode::active());
    ~DeviceMonitor();
    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    // Called after each change of the published state below.
    std::function<void()> onChange;

    // MARK: Published state
    const Device& device() const { return device_; }
    const Status& status() const { return status_; }
    const MeterValues& values() const { return values_; }
    const MeterValues& minValues() const { return minValues_; }
    const MeterValues& maxValues() const { return maxValues_; }
    const Times& minTimes() const { return minTimes_; }
    const Times& maxTimes() const { return maxTimes_; }
    const History& history() const { return history_; }
    const std::optional<Date>& lastUpdate() const { return lastUpdate_; }
    double latency() const { return latency_; }
    int okCount() const { return okCount_; }
    int errorCount() const { return errorCount_; }
    const std::optional<std::filesystem::path>& recordingURL() const { return recordingURL_; }
    const std::set<int>& chartSelection() const { return chartSelection_; }
    void setChartSelection(std::set<int> selection);  // views only
    const std::unordered_map<int, DeviceExtreme>& deviceMinMax() const { return deviceMinMax_; }
    const std::optional<Date>& minMaxSince() const { return minMaxSince_; }
    const std::set<int>& notDelivered() const { return notDelivered_; }
    bool measuresNeutral() const { return measuresNeutral_; }
    const std::optional<MeterIdentity>& identity() const { return identity_; }

    // The meter's alarm rules, states and event log.
    AlarmEngine& alarms() { return *alarms_; }
    const AlarmEngine& alarms() const { return *alarms_; }

    // The meter's sub-meters, made with the monitor and kept for its life.
    SubMeterStore& subMeters() { return *subMeters_; }
    const SubMeterStore& subMeters() const { return *subMeters_; }

    // The meter's recording memory, made on first use and kept for the monitor's life.
    DeviceMemoryModel& memory();

    // The connection journal: at most one line per 10 s, the newest journalKeep lines, oldest first.
    static constexpr std::size_t journalKeep = 100;
    const std::deque<std::string>& journalLines() const { return journalLines_; }

    // Whether the poll loop runs here; in client mode whether the server's monitor runs.
    bool isRunning() const;
    // Whether this monitor mirrors the server's monitor of the meter.
    bool isClient() const { return client_; }

    // MARK: Life cycle (client mode: start, stop ask the server)
    void start();
    void stop();
    void updateDevice(Device device);

    // The profile the meter is read with (the Janitza profile for the demo meter and unknown ids).
    DeviceProfile profile() const;
    // "aus", "verbindet …", "nicht verbunden", "getrennt seit 09:05"; none while online.
    std::optional<std::string> offlineText() const;

    // MARK: Samples
    // One good poll cycle: undelivered values, live values, min/max, history, counters, status,
    // then the recording, the blackbox, the alarm engine, the power alarms and the sub-meters.
    void applyValues(const MeterValues& values, Date date, double latency);
    // Empties the history (client mode: also on the server).
    void clearHistory();

    // MARK: Commands
    // `done` runs on the main queue with the words, or with the error (ModbusError, or in client
    // mode the remote layer's error).
    using WordsDone = std::function<void(std::vector<std::uint16_t> words, std::exception_ptr error)>;
    using Done = std::function<void(std::exception_ptr error)>;
    void readRaw(std::uint8_t function, std::uint16_t address, std::uint16_t count, WordsDone done);
    void resetMinMax();
    void clearDeviceMinMax(Done done);
    void disconnectByUser();

    // MARK: Recording
    // Starts recording into the file (a free numbered name when it exists). Throws FileError.
    void startRecording(const std::filesystem::path& file);
    void stopRecording();
    // Server side of "meter.record": into the folder "Aufzeichnungen". Throws FileError.
    void recordForClient(bool on, std::string_view name);
    // Client side of stopping: stops on the server and fetches the file into the downloads folder.
    using FetchDone = std::function<void(std::optional<std::filesystem::path> file, std::exception_ptr error)>;
    void stopRecordingAndFetch(FetchDone done);

    // MARK: Mirror
    MeterRemoteState remoteState() const;  // server; without alarms and sub-meters
    MeterHistoryRemoteState remoteHistory(std::optional<Date> since) const;
    void applyRemote(const MeterRemoteState& state);  // client
    void applyRemoteHistory(const MeterHistoryRemoteState& answer);
    bool remoteHistoryLoaded() const { return remoteHistoryLoaded_; }

    // "09:05" on the day of `now`, else "14.12. 09:05" (local time).
    static std::string sinceText(Date date, Date now);
    // The status text of a meter that could not start: "Start fehlgeschlagen: " and the reason.
    static std::string startFailureText(const std::string& reason);
    // "UMG 96RM (USB, vermutl. -P/-CBM)" for the two USB-serial profiles; none otherwise.
    static std::optional<std::string> modelHint(std::string_view profileID);

private:
    friend class PollLoop;
    friend class DeviceStore;  // sets the stored auto-connect choice without a restart

    void setStatus(Status status);
    void noteJournal();
    void keepJournalLine(std::optional<std::string> line);
    void fail(const std::string& text);
    void appendHistory(const MeterValues& values, Date date);
    void changed();
    std::optional<std::string> blackboxSite() const;
    std::shared_ptr<SerialQueue> ioQueue();
    void sendAction(const std::string& name, const nlohmann::json& payload) const;

    Device device_;
    const bool client_;
    Status status_;
    MeterValues values_;
    MeterValues minValues_, maxValues_;
    Times minTimes_, maxTimes_;
    History history_;
    std::optional<Date> lastUpdate_;
    double latency_ = 0;
    int okCount_ = 0;
    int errorCount_ = 0;
    std::optional<std::filesystem::path> recordingURL_;
    std::set<int> chartSelection_{19026};
    std::unordered_map<int, DeviceExtreme> deviceMinMax_;
    std::optional<Date> minMaxSince_;
    std::set<int> notDelivered_;
    bool measuresNeutral_ = false;
    bool neutralSeen_ = false;
    std::optional<MeterIdentity> identity_;
    UndeliveredValues undelivered_;
    std::shared_ptr<PollLoop> task_;
    std::shared_ptr<ModbusTransport> transport_;
    std::shared_ptr<SerialQueue> ioQueue_;  // made on first use
    std::unique_ptr<CSVRecorder> recorder_;
    std::unique_ptr<AlarmEngine> alarms_;
    std::unique_ptr<SubMeterStore> subMeters_;
    bool remoteRunning_ = false;
    bool remoteHistoryLoaded_ = false;
    bool refreshDeviceMinMax_ = false;
    bool reconnecting_ = false;
    MeterJournal journalState_;
    TimerHandle journalFlush_;
    std::deque<std::string> journalLines_;
    std::shared_ptr<DeviceMemoryModel> memory_;
};

}  // namespace qv
