#pragma once
// What the board store needs of the health engine: the raise-or-clear call of each board
// condition (problem key "strom/" + MAC + "/" + condition), the open problem keys, the quiet end
// of a problem and the host adapter that explains a silent board. The engine lives above the
// store, so the program hands the store an implementation (TovrelindaxStore::attachHealth).
// Every call of a condition passes whether it is present; the engine opens or closes at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv {

class TovrelindaxHealth {
public:
    virtual ~TovrelindaxHealth() = default;

    // "offline": the board is not reachable.
    virtual void offline(const std::string& mac, const std::string& displayName, bool active) = 0;
    // "trip" + n: the channel's remote breaker is off; `previousAmps` its current in the answer before.
    virtual void breakerTripped(const std::string& mac, std::int64_t channel, const std::string& label, bool active,
                                std::optional<double> previousAmps) = 0;
    // "over" + n: present for over, hardOver and critical.
    virtual void channelCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                                Tovrelindax::Status status, std::optional<double> amps,
                                std::optional<double> maxAmps) = 0;
    // "rcd" + n: present for a problem status; `amps` the residual current in amperes.
    virtual void residualCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                                 Tovrelindax::Status status, std::optional<double> amps) = 0;
    // "brk" + key: present for a problem status.
    virtual void breaker(const std::string& mac, const std::string& displayName, const std::string& key,
                         const std::string& name, Tovrelindax::Status status) = 0;
    // "in" + key: present for a problem status.
    virtual void supplyInput(const std::string& mac, const std::string& displayName, const std::string& key,
                             const std::string& name, Tovrelindax::Status status, std::optional<double> value) = 0;
    // Closes an open problem under `key` at once with `cleared` (a condition that ended unseen).
    virtual void close(const std::string& key, const std::string& cleared) = 0;

    virtual std::vector<std::string> openKeys() const = 0;
    virtual void endQuietly(const std::string& key, const std::string& reason) = 0;
    // The host adapter that is down towards that IPv4 address, or none.
    virtual std::optional<std::string> downAdapter(const std::string& ipv4) const = 0;
};

}  // namespace qv
