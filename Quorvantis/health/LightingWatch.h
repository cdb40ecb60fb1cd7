#pragma once
// The lighting watch: once a second, after the packet refresh, it turns the DMX universes into
// problems of the health engine. Universes that received data for at least 10 s and then lost
// every sender are grouped by the senders that fed them ("dmx/lost/" and their addresses), and a
// sender that vanished while its universes run on from others gets its own problem ("dmx/src/").
// It keeps in-memory tables only and reports through the engine's raise-or-clear call.
//
// The running program's watch belongs to the health module.
//
//   qv::LightingWatch watch;
//   watch.attach(&health);
//   watch.evaluate(monitor.universes(), config.devices, clock().now());
//   watch.reset("Überwachung gestoppt");
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv {

class NetHealth;

class LightingWatch {
public:
    using Time = Clock::WallTime;
    using Sources = std::map<std::string, std::string>;  // address -> name
    using Universes = std::set<UniverseKey>;

    static constexpr double settleSeconds = 10.0;  // reception or presence that counts

    // The engine the problems go to; without one `evaluate` only keeps its tables.
    void attach(NetHealth* health) { health_ = health; }

    void evaluate(const std::vector<UniverseState>& universes, const std::vector<NetDevice>& devices, Time now);
    // Ends every open incident at once with the reason and empties the tables.
    void reset(const std::string& reason);

    // "Art-Net 17 (0:1:1) · sACN 1–3, 5": protocols by name, runs of numbers, at most 8 runs each.
    static std::string list(const Universes& universes);
    static std::string lossText(const Universes& universes);
    static std::string backText(const Universes& universes);

    struct Feeding {
        Sources sources;
        Time since;
    };
    struct Sending {
        std::string name;
        Universes universes;
        Time since;
    };
    struct Gone {
        std::string name;
        Universes universes;
    };
    const std::map<UniverseKey, Feeding>& feeding() const { return feeding_; }
    const std::map<std::string, Sending>& sending() const { return sending_; }
    const std::map<UniverseKey, Sources>& lost() const { return lost_; }
    const std::map<std::string, Gone>& gone() const { return gone_; }
    const std::map<std::string, Universes>& incident() const { return incident_; }

private:
    std::string lostName(const std::string& address, const Universes& universes) const;

    NetHealth* health_ = nullptr;
    std::map<UniverseKey, Feeding> feeding_;
    std::map<std::string, Sending> sending_;
    std::map<UniverseKey, Sources> lost_;
    std::map<std::string, Gone> gone_;
    std::map<std::string, Universes> incident_;
};

}  // namespace qv
