#pragma once
// Fetches the recent chart history of each meter of a client once, one meter at a time. The
// "meters" mirror calls next() after every applied part; the first monitor whose history is not
// loaded and whose back-off has run out gets one request ("meter.history", since its newest update
// minus 15 minutes). A failed fetch waits 30 s, then 60, 120 ... up to 600 s for that meter, while
// the meters after it go on, and shows "Verlauf <Name>: <Fehler>" as the client's last error.
// Main queue only; the fetch's answer must arrive there too.
//
//   MeterHistoryLoader loader(MeterHistoryLoader::remoteClientFetch());
//   loader.next(reachedMonitors, qv::clock().now());
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

class DeviceMonitor;
struct MeterHistoryRemoteState;

class MeterHistoryLoader {
public:
    using Done = std::function<void(std::optional<MeterHistoryRemoteState> answer, std::exception_ptr error)>;
    using Fetch = std::function<void(const std::string& meterID, Clock::WallTime since, Done done)>;
    struct Retry {
        Clock::WallTime at;
        int failures = 0;
    };
    static constexpr double window = 900;  // seconds before the newest update that the fetch covers

    explicit MeterHistoryLoader(Fetch fetch);

    // Starts at most one fetch; does nothing while one is in flight.
    void next(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors, Clock::WallTime now);

    const std::optional<std::string>& loading() const { return state_->loading; }
    const std::map<std::string, Retry>& retry() const { return state_->retry; }
    // The wait after the n-th failure in a row: 30 × 2^(n−1) seconds, at most 600.
    static double backoffSeconds(int failures);
    // Sends "meter.history" through the shared remote client and decodes its answer.
    static Fetch remoteClientFetch();

private:
    struct State {
        Fetch fetch;
        std::optional<std::string> loading;
        std::map<std::string, Retry> retry;
    };
    static void finish(State& state, DeviceMonitor& monitor, const std::string& id,
                       std::optional<MeterHistoryRemoteState> answer, std::exception_ptr error);
    // Shared with the running fetch, so an answer after the loader's end touches nothing freed.
    std::shared_ptr<State> state_;
};

}  // namespace qv
