#pragma once
// The notice feed of a server as its clients see it (mirrored as "notices"): a bare JSON array of
// {"id", "date", "title", "text", "level"}, oldest first. fromJSON throws RemoteDecodingError when
// the body is no array or a notice lacks a key.
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Quorvantis/notify/Notice.h"

namespace qv {

struct NoticesRemoteState {
    std::vector<Notice> notices;

    nlohmann::json toJSON() const;
    static std::optional<NoticesRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
