#pragma once
// The detail tables of one topic at one site ("thema", "standort"). The tables themselves are not
// built yet: compute() knows no topic, and every request is answered as unknown. A client asks its
// server with the action "site.detail" and the request record below.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace qv {

struct SiteDetailRequest {
    std::string thema;
    std::string standort;

    nlohmann::json toJSON() const { return {{"thema", thema}, {"standort", standort}}; }
    // Both keys required as text; throws RemoteDecodingError otherwise.
    static SiteDetailRequest fromJSON(const nlohmann::json& json);
};

class SiteDetail {
public:
    SiteDetail() = delete;
    // The detail of the topic at the site with every access granted, or none when there is none.
    static std::optional<nlohmann::json> compute(const std::string& thema, const std::string& standort,
                                                 Clock::WallTime now);
};

}  // namespace qv
