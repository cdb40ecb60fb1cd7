#pragma once
// The site plan of a server as its clients see it (mirrored as "sites"): every site in the store's
// order and the hall plan. The plan names its background picture by file name only. Both keys are
// required; fromJSON throws RemoteDecodingError when a key or a member of a site or of the plan is
// missing or of the wrong type.
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Quorvantis/sites/HallPlan.h"
#include "Quorvantis/sites/Site.h"

namespace qv {

struct SiteRemoteState {
    std::vector<Site> sites;
    HallPlan plan;

    bool operator==(const SiteRemoteState&) const = default;

    nlohmann::json toJSON() const;
    static std::optional<SiteRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
