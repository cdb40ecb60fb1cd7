#include "Quorvantis/sites/SiteRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {
namespace {

nlohmann::json siteRecord(const Site& site) {
    return {{"id", site.id},       {"name", site.name}, {"kind", site.kind},   {"colorIndex", site.colour},
            {"x", site.x},         {"y", site.y},       {"items", site.items}, {"notes", site.notes}};
}

Site siteFromRecord(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Standort");
    Site site;
    site.id = r.text("id");
    site.name = r.text("name");
    site.kind = r.text("kind");
    site.colour = static_cast<int>(r.integer("colorIndex"));
    site.x = r.number("x");
    site.y = r.number("y");
    for (const auto& item : r.array("items")) {
        if (!item.is_string()) r.fail("items");
        site.items.insert(item.get<std::string>());
    }
    site.notes = r.text("notes");
    return site;
}

nlohmann::json planRecord(const HallPlan& plan) {
    nlohmann::json json = {{"name", plan.name},   {"widthM", plan.widthM},
                           {"depthM", plan.depthM}, {"zones", plan.zones},
                           {"backgroundOpacity", plan.backgroundOpacity}};
    if (plan.background) json["background"] = *plan.background;
    return json;
}

HallPlan planFromRecord(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Hallenplan");
    HallPlan plan;
    plan.name = r.text("name");
    plan.widthM = r.number("widthM");
    plan.depthM = r.number("depthM");
    plan.zones = r.array("zones");
    for (const auto& zone : plan.zones)
        if (!zone.is_object()) r.fail("zones");
    plan.background = r.optionalText("background");
    plan.backgroundOpacity = r.number("backgroundOpacity");
    return plan;
}

}  // namespace

nlohmann::json SiteRemoteState::toJSON() const {
    auto list = nlohmann::json::array();
    for (const auto& site : sites) list.push_back(siteRecord(site));
    return {{"sites", std::move(list)}, {"plan", planRecord(plan)}};
}

std::optional<SiteRemoteState> SiteRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Standorte");
    SiteRemoteState state;
    for (const auto& item : r.array("sites")) state.sites.push_back(siteFromRecord(item));
    state.plan = planFromRecord(r.object("plan"));
    return state;
}

}  // namespace qv
