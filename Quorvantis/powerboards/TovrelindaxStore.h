#pragma once
// The networked power-distribution boards of the show network: every board heard since the start
// with its last announcement, last monitoring answer or error and fifteen minutes of current
// history, and the map that links the power plan's distributors to boards. The network monitor
// starts and stops the discovery and the one-second poll loop; on a client the store is filled
// from the server's mirror instead. Main queue only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "platform/Clock.h"

namespace qv {

class NetworkMonitor;
class TovrelindaxDiscovery;
class TovrelindaxHealth;
class UIThrottle;
struct TovrelindaxRemoteState;
struct TovrelindaxHistoryRemote;

class TovrelindaxStore {
public:
    // One history point: input sample [L1, L2, L3, N] in A; channel sample [current A, residual mA].
    struct Sample {
        Clock::WallTime date{};
        std::vector<double> values;
        bool operator==(const Sample&) const = default;
    };

    struct RackState {
        Tovrelindax::Rack rack;                     // as last announced; lastSeen = last answer
        std::optional<Tovrelindax::MonitoringData> data;  // the last good monitoring answer
        std::optional<std::string> error;           // text of the last failed request
        std::optional<Clock::WallTime> lastData;    // poll time of the last good answer
        std::vector<Sample> inputHistory;           // oldest first
        std::map<std::int64_t, std::vector<Sample>> channelHistory;  // channel number -> samples

        const std::string& id() const { return rack.mac; }
        // The German texts of the board's present problems, for views, problem list and web API.
        std::vector<std::string> problems() const;
    };

    static TovrelindaxStore& shared();

    std::vector<RackState> racks;  // sorted by display name

    // Called (through the refresh throttle) when what the views show changed.
    std::function<void()> onChange;

    bool running() const { return running_; }
    // Starts the discovery and the poll loop; nothing when already running. Defined beside the
    // network monitor, which it reads (its adapters, its configuration and its event log).
    void start(NetworkMonitor& network);
    void stop();  // the boards stay; a request in flight still delivers its result
    // Stops when the monitor that started the store is gone.
    void stopIfOrphaned();
    void setLoopback(bool on);

    // What the store uses of the monitor that started it; the monitor may go away meanwhile.
    enum class LogLevel { info, warning };
    struct NetworkLink {
        std::function<bool()> alive;  // whether the monitor still exists
        // One event-log line with the source "Strom" (skipped once the monitor is gone).
        std::function<void(LogLevel level, const std::string& text, bool cleared)> log;
        // The discovery's adapter filter, fixed at start; none lets every adapter pass.
        std::function<bool(const std::string& interfaceName)> acceptInterface;
    };
    void start(NetworkLink network);

    // The health engine that takes the boards' problems (none: the alarm check raises nothing).
    // The caller keeps it alive while attached.
    void attachHealth(TovrelindaxHealth* health) { health_ = health; }

    // Whether the board answered the discovery less than 10 s ago, measured on the monotonic clock
    // (a board the store did not hear itself, e.g. a mirrored one, by its announcement time).
    bool present(const RackState& state) const;

    static constexpr double silenceLimit = 10.0;   // seconds without an answer until a board is lost
    static constexpr double fetchTimeout = 4.0;    // seconds one monitoring request may take
    static constexpr std::size_t maxRacks = 256;   // boards held; announcements of more are ignored
    // Seconds of running after which problems of boards that were never heard are ended.
    static constexpr double staleProblemAge = 30.0;

    // How the store reaches the boards: the monitoring request (throws with the error's text), the
    // thread that runs it, and the discovery (none: answers come only through the handler).
    struct Transport {
        std::function<Tovrelindax::MonitoringData(const Tovrelindax::Rack&, double timeout)> fetch;
        std::function<void(std::function<void()> work)> detach;
        std::function<std::unique_ptr<TovrelindaxDiscovery>(std::function<void(Tovrelindax::Rack)> handler)> discovery;
    };
    static Transport defaultTransport();
    // Tests: replaces the transport (none: the default one) and forgets every board, flag, request
    // and the distributor map (not its stored setting).
    void resetForTests(std::optional<Transport> transport = std::nullopt);

    // Distributor name -> MAC of the board that is that distributor; an empty MAC links none.
    // Starts with the setting "qv.distributorMap" outside client mode, empty on a client.
    const std::map<std::string, std::string>& distributorMap() const { return distributorMap_; }
    // Stores the map through the settings store (a synchronized setting on a client).
    void setDistributorMap(std::map<std::string, std::string> map);
    static constexpr const char* distributorMapKey = "qv.distributorMap";

    // The board that feeds a distributor of the power plan, or none.
    const RackState* rack(const std::string& distributorName) const;
    // The output channel of that distributor's board that matches a breaker label, or none.
    std::optional<Tovrelindax::Channel> channel(const std::string& distributor, const std::string& breaker) const;
    // Forgets the matching boards and their problems.
    void removeRacks(const std::function<bool(const RackState&)>& condition);

    // The client mirror. Server: the boards as of now, and one board's history (none when no
    // board has that MAC). Client: takes the server's boards over and gives the MACs whose history
    // is still to be fetched; merges a fetched history in front of the board's own samples.
    TovrelindaxRemoteState remoteState() const;
    std::vector<std::string> applyRemote(const TovrelindaxRemoteState& state);
    std::optional<TovrelindaxHistoryRemote> remoteHistory(const std::string& mac) const;
    void applyRemoteHistory(const TovrelindaxHistoryRemote& history);

    // Adds one input sample and one sample per channel at `at` and trims both histories to the
    // last `historyLength` seconds.
    static void record(RackState& state, const Tovrelindax::MonitoringData& data, Clock::WallTime at,
                       double historyLength = defaultHistoryLength);
    static constexpr double defaultHistoryLength = 900.0;

    // A signature of what the views show of the boards; a change redraws them soon.
    static std::int64_t uiSignature(const std::vector<RackState>& racks);

private:
    struct PollTask;
    // A monitoring answer, or the text of the failed request.
    using FetchResult = std::variant<Tovrelindax::MonitoringData, std::string>;

    // `client`: the map is the server's and arrives through the mirror.
    explicit TovrelindaxStore(bool client);
    ~TovrelindaxStore();
    // Notes the refresh throttle under "racks" with the present signature.
    void noteRacks();

    // As noteRacks, when only the board with that MAC changed.
    void noteRack(const std::string& changed);
    static void schedulePoll(std::shared_ptr<PollTask> task, bool first);
    void received(Tovrelindax::Rack rack);
    void pollAll();
    void fetch(const Tovrelindax::Rack& rack, Clock::WallTime at);
    void apply(FetchResult result, const std::string& mac, Clock::WallTime at);
    double silence(const RackState& state) const;  // seconds since the last discovery answer
    bool networkAlive() const;
    void log(LogLevel level, const std::string& text, bool cleared = false) const;

    // The board alarms.
    void lostBoard(const RackState& state);
    void returnedBoard(const Tovrelindax::Rack& rack);
    void checkAlarms(const RackState& state, const std::optional<Tovrelindax::MonitoringData>& previous);
    void flag(const std::string& mac, const std::string& condition, bool present,
              const std::function<void(bool active)>& call);
    void closeUnseen(const RackState& state);
    void endUnheard();

    bool running_ = false;
    std::map<std::string, std::string> distributorMap_;
    std::unique_ptr<UIThrottle> ui_;
    std::unique_ptr<TovrelindaxDiscovery> discovery_;
    std::shared_ptr<PollTask> poll_;
    NetworkLink network_;
    std::set<std::string> fetching_;
    std::set<std::string> flags_;
    double historyLength_ = defaultHistoryLength;
    bool loopback_ = false;
    TovrelindaxHealth* health_ = nullptr;
    Transport transport_;
    std::map<std::string, Clock::MonotonicTime> heardAt_;  // MAC -> last discovery answer
    std::map<std::string, std::uint64_t> signatures_;  // MAC -> signature of its visible texts
    std::set<std::string> checked_;   // MACs whose leftover problems were looked at after a good answer
    Clock::MonotonicTime startedAt_{};
    bool unheardEnded_ = false;       // this run already ended the problems of unheard boards
};

}  // namespace qv
