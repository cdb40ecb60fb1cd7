#pragma once
// The recording memory of one Janitza meter, read over its web interface: the variables of records
// 0 to 3, the sessions of use ("Einsätze") and the counter's resolution from the energy counter's
// history, and the series of the chosen variables over a chosen range. One per meter, made by its
// monitor on first use; main queue only. The HTTP requests run on the worker pool and report back
// to the main queue.
//
//   auto& memory = monitor->memory();
//   memory.onChange = [&] { view.refresh(); };
//   memory.scan(3);                       // variables, default selection, sessions
//   memory.apply(DeviceMemoryModel::Preset::today);
//   memory.download();                    // series of the selection; cancel() keeps what is complete
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/meterweb/DeviceSession.h"
#include "core/meterweb/RecordPoint.h"
#include "core/meterweb/RecordVariable.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace qv {

class CancellationToken;
class DeviceMonitor;
class JanitzaWebClient;

class DeviceMemoryModel : public std::enable_shared_from_this<DeviceMemoryModel> {
public:
    enum class Preset { lastHour, today, yesterday, week, month, all };
    static constexpr Preset presets[] = {Preset::lastHour, Preset::today, Preset::yesterday,
                                         Preset::week,     Preset::month, Preset::all};
    static std::string_view title(Preset preset);

    enum class Bucket { hour, day, month };
    static std::string_view label(Bucket bucket);

    struct ConsumptionBar {
        Clock::WallTime start;
        double value = 0;
        bool operator==(const ConsumptionBar&) const = default;
    };

    static constexpr double sessionGap = 21'600;  // 6 h between counter points starts a new session
    static constexpr double retryDelay = 4;       // seconds before a scan tries again
    static inline const std::string waitingText =
        "Warte auf Netzwerkzugriff … (ggf. Firewall dieses Rechners prüfen)";

    explicit DeviceMemoryModel(std::weak_ptr<DeviceMonitor> monitor);
    ~DeviceMemoryModel();

    std::function<void()> onChange;

    // Published state
    std::vector<RecordVariable> variables;
    std::set<std::string> selection;
    std::vector<DeviceSession> sessions;  // newest first
    double counterResolution = 0;
    bool isScanning = false;
    bool scanned = false;
    std::optional<std::string> error;
    Clock::WallTime from;
    Clock::WallTime to;
    std::map<std::string, std::vector<RecordPoint>> series;
    std::vector<RecordVariable> loaded;
    std::optional<std::pair<Clock::WallTime, Clock::WallTime>> loadedRange;
    bool isDownloading = false;
    double progress = 0;
    std::string progressText;

    // 1 January 2015 00:00 local time: the start of every counter history.
    static Clock::WallTime earliest();

    bool isSupported() const;
    void scan(int retries);
    void apply(Preset preset);
    void select(const DeviceSession& session);
    void download();
    void cancel();  // the window's "Abbrechen": stops the task started last

    std::vector<std::pair<int, std::vector<RecordVariable>>> variablesByRecord() const;
    std::size_t totalPoints() const;

    // Consumption and export of what was downloaded.
    std::vector<ConsumptionBar> consumption(const RecordVariable& variable, Bucket bucket) const;
    std::optional<double> integratedEnergy(const RecordVariable& variable) const;
    // "0,43 € (0,35 €/kWh)" for an energy in "Wh" when a price per kWh is known.
    std::optional<std::string> consumptionCost(double value, const std::string& unit) const;
    std::string csv() const;
    // Writes csv() to the file (atomically); the German failure text, or none after success.
    std::optional<std::string> saveCSV(const std::string& path) const;

    // The price per kWh of the meter's first priced sub-meter; none until sub-meters provide one.
    std::function<std::optional<double>()> price;
    // The web client for the meter; tests point it elsewhere. None for an unsupported meter.
    std::function<std::optional<JanitzaWebClient>()> makeClient;

private:
    void changed();
    void fetchCounter(const JanitzaWebClient& client, std::shared_ptr<CancellationToken> token);

    std::weak_ptr<DeviceMonitor> monitor_;
    std::shared_ptr<CancellationToken> task_;
    TimerHandle retry_;
};

}  // namespace qv
