#pragma once
// Senders and universes as the network monitor holds them, at one fixed moment, for the tests of
// the overview models.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv::test {

inline const Clock::WallTime universeNow = Clock::WallTime{} + std::chrono::hours(500000);

// A sender last heard `ago` before `universeNow`.
inline SourceState sender(std::string name, std::string ip, std::optional<int> priority,
                          Clock::Duration ago = std::chrono::seconds(1)) {
    SourceState s;
    s.id = name + ip;
    s.name = std::move(name);
    s.ip = std::move(ip);
    s.priority = priority;
    s.lastSeen = universeNow - ago;
    return s;
}

inline UniverseState universe(NetProtocol proto, int number, std::vector<SourceState> sources) {
    UniverseState u;
    u.key = {proto, number};
    u.sources = std::move(sources);
    u.builtAt = universeNow;
    return u;
}

}  // namespace qv::test
