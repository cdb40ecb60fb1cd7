#pragma once
// The networked power-distribution boards of the show network: every board heard since the start
// with its last announcement, last monitoring answer or error and fifteen minutes of current
// history, and the map that links the power plan's distributors to boards. The network monitor
// starts and stops the discovery and the one-second poll loop; on a client the store is filled
// from the server's mirror instead. Main queue only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "platform/Clock.h"

namespace qv {

class NetworkMonitor;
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
    void start(NetworkMonitor& network);
    void stop();  // the boards stay
    void setLoopback(bool on);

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
    // `client`: the map is the server's and arrives through the mirror.
    explicit TovrelindaxStore(bool client);
    // Notes the refresh throttle under "racks" with the present signature.
    void noteRacks();

    bool running_ = false;
    std::map<std::string, std::string> distributorMap_;
};

}  // namespace qv
