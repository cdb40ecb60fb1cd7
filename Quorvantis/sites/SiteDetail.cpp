#include "Quorvantis/sites/SiteDetail.h"

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

SiteDetailRequest SiteDetailRequest::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Standort-Detail");
    return {r.text("thema"), r.text("standort")};
}

std::optional<nlohmann::json> SiteDetail::compute(const std::string&, const std::string&, Clock::WallTime) {
    return std::nullopt;
}

}  // namespace qv
