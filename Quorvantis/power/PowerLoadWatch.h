#pragma once
// The connector load watch: every 2 s the current of the highest phase of every meter and power
// board is compared with the rating of the connector the feed hangs on, and a "load/<feed key>"
// problem is raised, escalated or cleared in the health engine. A load at or above the alarm limit
// is a warning for its first 10 s and an alarm from then on. Part of the built-in power alarms:
// their global switch turns it off. Does nothing on a client.
//
// The running program's watch belongs to the power alarms' module.
//
//   qv::PowerLoadWatch watch;
//   watch.start(store, health);   // at start-up; a second call only renews the references
//   watch.evaluate();             // one pass (the timer's tick)
//
// Main queue only.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/NetSeverity.h"
#include "Quorvantis/power/PowerReading.h"
#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

namespace qv {

class DeviceStore;
class NetHealth;

class PowerLoadWatch {
public:
    using Time = Clock::WallTime;

    // One feed of a pass: its key ("meter:" + id or "rack:" + MAC), the name shown with its
    // problem, whether its built-in power alarms are on, whether it is not polled, the meter id
    // (none for a board) and its current reading (none when it has none).
    struct Feed {
        std::string item;
        std::string name;
        bool own = true;
        bool stopped = false;
        std::optional<std::string> meter;
        std::optional<PowerReading> reading;
    };

    static constexpr double interval = 2.0;  // seconds between passes

    // `client`: the process mirrors a server, whose watch raises the problems; the passes here
    // change nothing (fixed for the process's life).
    explicit PowerLoadWatch(bool client = ClientMode::active()) : client_(client) {}

    // Keeps the references and starts the 2 s timer on the first call; the timer calls this object,
    // so a started watch stays where it is.
    void start(DeviceStore& store, NetHealth& health);
    // The store and the health engine end before the timer: the passes stop touching them.
    void forget();

    // One pass over the meters of the store and the boards of the board store.
    void evaluate();
    // One pass over the given feeds (`evaluate` builds them).
    void evaluate(const std::vector<Feed>& feeds);

    // The meters of the store (none without a store), then the boards of the board store, with
    // their readings.
    static std::vector<Feed> feeds(DeviceStore* store);

    // A load at or above the alarm limit: `average` for the first 10 s from `since` (now when
    // none), `high` from then on; any other level passes unchanged and forgets the start.
    struct Held {
        std::optional<NetSeverity> level;
        std::optional<Time> since;
    };
    static Held hold(std::optional<NetSeverity> level, std::optional<Time> since, Time now);

    // The problem keys of the last pass and, per key, since when its load has been at or above
    // the alarm limit.
    const std::set<std::string>& keys() const { return keys_; }
    const std::map<std::string, Time>& highSince() const { return highSince_; }

    // For tests: the health engine without the store and timer.
    void attachHealth(NetHealth* health) { health_ = health; }

private:
    bool client_;  // not const: the tests start over by assignment
    RepeatingTimer timer_;
    std::set<std::string> keys_;
    DeviceStore* store_ = nullptr;
    NetHealth* health_ = nullptr;
    std::map<std::string, Time> highSince_;
};

}  // namespace qv
