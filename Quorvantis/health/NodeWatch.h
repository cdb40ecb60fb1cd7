#pragma once
// The evidence that a lighting node misbehaves although it is online: short MA-Net dropouts while
// it stayed reachable, timeouts a console reported for it, and CPU or memory load clearly above the
// other nodes for half an hour. The health engine feeds it and asks it for findings; it raises no
// problem itself, stores nothing on disk and remembers each node's (and site's) last alarm so that
// a node odd again within 6 hours gets an info finding instead of an average one.
//
//   NodeWatch watch;
//   watch.noteMA(silence, othersHeard, now, reachable);   // every MA-Net announce pass
//   watch.samples[id] = {cpu, mem, now};                  // every SNMP poll of a node
//   auto findings = watch.evaluate(nodeIDs, now);         // id -> severity and reasons
//
// Main queue only, like the engine that owns it.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/base/NetSeverity.h"
#include "platform/Clock.h"

namespace qv {

struct NodeWatch {
    using Time = Clock::WallTime;
    // Whether the node stayed reachable from `from` to `to`.
    using Reachable = std::function<bool(const std::string& id, Time from, Time to)>;

    struct Timeout {
        std::string id;
        Time at;
    };
    struct Sample {
        std::optional<double> cpu;
        std::optional<double> mem;
        Time at;
    };
    struct Finding {
        NetSeverity severity = NetSeverity::info;
        std::vector<std::string> reasons;
        bool operator==(const Finding&) const = default;
    };

    // A gap that started at this time belongs to a common silence of many nodes and never counts.
    static constexpr Time groupSilence = Time::min();

    std::map<std::string, Time> gapOpen;
    std::map<std::string, std::vector<Time>> dropouts;
    std::vector<Timeout> timeouts;
    std::map<std::string, Sample> samples;
    std::map<std::string, Time> cpuHighSince;
    std::map<std::string, Time> memHighSince;
    std::map<std::string, Time> lastAlarm;  // node or site id
    std::set<std::string> alarmed;           // node or site ids
    std::map<std::string, std::string> siteOf;

    // One MA-Net announce pass: seconds since each monitored node was last heard, whether another
    // station was heard within 5 s.
    void noteMA(const std::map<std::string, double>& silence, bool othersHeard, Time now, const Reachable& reachable);
    void noteTimeout(const std::string& id, Time at);
    // A node restarted: its gap, dropouts, high-load times and timeouts go.
    void reset(const std::string& id);
    // The findings of the given nodes (configuration order); only nodes with a finding appear.
    std::map<std::string, Finding> evaluate(const std::vector<std::string>& nodes, Time now);
    // The address of the node a console's System Monitor line reports as timed out, or none.
    static std::optional<std::string> timeoutNodeIP(const std::string& text);
    // Whether these silent (or timed-out) nodes out of `total` point at a common cause rather than
    // at the nodes: two of at most 8 nodes, or three or more spread over several sites or without a site.
    bool isGroup(const std::vector<std::string>& ids, std::size_t total) const;
    // Alarm memory shared by nodes and sites: true when the id is (now) alarmed, so its finding is
    // of severity average.
    bool noteAlarm(const std::string& id, Time now);
};

}  // namespace qv
