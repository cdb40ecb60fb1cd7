#pragma once
// The poll loop of one running meter (internal to DeviceMonitor). It lives on the main queue,
// hands every blocking exchange to the meter's serial queue and waits between cycles with a timer
// on the main queue: after a good cycle the rest of the interval (at least 0.05 s), after failed
// cycles min(2^min(n, 6) × interval, max(interval, 5 s)) counted from the failed cycle's start.
// The monitor owns the loop; the loop and everything it hands out hold the monitor and the loop
// itself only weakly, so a dropped monitor ends its loop.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace qv {

class DeviceMonitor;
class ModbusTransport;
class SerialQueue;
struct DeviceProfile;

class PollLoop : public std::enable_shared_from_this<PollLoop> {
public:
    static constexpr int identityEvery = 30;   // cycles 1, 31, 61, ...
    static constexpr int minMaxEvery = 15;     // cycles 1, 16, 31, ...
    static constexpr int identityAttempts = 3; // failed identity attempts before giving up
    static constexpr double minInterval = 0.1;
    static constexpr double maxInterval = 86400;  // a longer stored interval counts as one day
    static constexpr double minSleep = 0.05;
    static constexpr int backoffCap = 6;      // factor at most 2^6
    static constexpr double backoffCeiling = 5;

    struct Setup {
        std::weak_ptr<DeviceMonitor> monitor;
        std::shared_ptr<ModbusTransport> transport;
        std::shared_ptr<SerialQueue> queue;
        double interval = 1;
        std::optional<std::string> modelHint;      // Janitza loop: the assumed model
        std::shared_ptr<const DeviceProfile> profile;  // set: the generic-profile loop
    };

    // Creates the loop; its first cycle begins on the main queue right after the caller returns.
    static std::shared_ptr<PollLoop> start(Setup setup);
    ~PollLoop();

    // Ends the loop: a sleep ends at once, an exchange in flight finishes on the queue and its
    // result is dropped.
    void cancel();
    bool cancelled() const { return cancelled_; }

    // The poll interval used for a stored one: at least 0.1 s (also for NaN), at most one day.
    static double clampInterval(double pollInterval);
    // The wait after the n-th failed cycle in a row (n ≥ 1), counted from that cycle's start.
    static double backoff(int failedInRow, double interval);

private:
    explicit PollLoop(Setup setup);
    struct JanitzaOutcome;
    struct GenericOutcome;

    void beginCycle();
    void finishJanitza(const JanitzaOutcome& outcome);
    void finishGeneric(const GenericOutcome& outcome);
    void failed(const std::string& text);
    void sleep(double seconds);
    void next();
    double elapsed() const;

    Setup setup_;
    bool cancelled_ = false;
    TimerHandle timer_;
    // Loop state: one run of the loop.
    std::set<int> unsupported_;
    int failedInRow_ = 0;
    int failedIdentity_ = 0;
    int cycle_ = 1;
    bool cycleReadsIdentity_ = false;
    Clock::MonotonicTime cycleStart_{};
};

}  // namespace qv
