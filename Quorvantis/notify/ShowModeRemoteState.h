#pragma once
// Show mode as a server hands it to its clients (mirrored as "show"): the running period and the
// held messages, oldest first. "until" and "since" are left out while show mode is off, "level"
// of a message when it has none. fromJSON throws RemoteDecodingError on a missing "held" or a
// member of the wrong type.
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Quorvantis/notify/ShowMode.h"

namespace qv {

struct ShowModeRemoteState {
    std::optional<Clock::WallTime> until;
    std::optional<Clock::WallTime> since;
    std::vector<HeldMessage> held;

    bool operator==(const ShowModeRemoteState&) const = default;

    static ShowModeRemoteState of(const ShowMode& mode);
    nlohmann::json toJSON() const;
    static std::optional<ShowModeRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
