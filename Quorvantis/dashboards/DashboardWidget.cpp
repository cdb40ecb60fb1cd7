#include "Quorvantis/dashboards/DashboardWidget.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/UUIDText.h"

namespace qv {

namespace {

// Outcome of one optional member: absent (missing or null), read, or of the wrong type.
enum class Read { absent, ok, bad };

Read uuid(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return Read::absent;
    if (!it->is_string()) return Read::bad;
    out = UUIDText::canonical(it->get_ref<const std::string&>());
    return out ? Read::ok : Read::bad;
}

Read int64(const nlohmann::json& object, const char* key, std::optional<std::int64_t>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return Read::absent;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Read::bad;
        out = static_cast<std::int64_t>(u);
        return Read::ok;
    }
    if (it->is_number_integer()) {
        out = it->get<std::int64_t>();
        return Read::ok;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18) return Read::bad;
        out = static_cast<std::int64_t>(d);
        return Read::ok;
    }
    return Read::bad;
}

}  // namespace

DashboardWidget DashboardWidget::make(WidgetKind kind) {
    DashboardWidget w;
    w.id = UUIDText::random();
    w.kind = kind;
    const auto size = WidgetKindInfo::of(kind).defaultSize;
    w.width = size.first;
    w.height = size.second;
    return w;
}

nlohmann::ordered_json DashboardWidget::toJSON() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["kind"] = std::string(WidgetKindInfo::of(kind).rawValue);
    if (deviceID) json["deviceID"] = *deviceID;
    if (measurement) json["measurement"] = *measurement;
    json["width"] = width;
    json["height"] = height;
    json["chartWindow"] = chartWindow;
    if (netDeviceID) json["netDeviceID"] = *netDeviceID;
    if (siteID) json["siteID"] = *siteID;
    return json;
}

std::optional<DashboardWidget> DashboardWidget::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto kindIt = json.find("kind");
    if (kindIt == json.end() || !kindIt->is_string()) return std::nullopt;
    const auto kind = WidgetKindInfo::fromRaw(kindIt->get_ref<const std::string&>());
    if (!kind) return std::nullopt;
    DashboardWidget w = make(*kind);

    std::optional<std::string> id;
    switch (uuid(json, "id", id)) {
    case Read::bad: return std::nullopt;
    case Read::ok: w.id = *id; break;
    case Read::absent: break;
    }
    if (uuid(json, "deviceID", w.deviceID) == Read::bad) return std::nullopt;
    if (int64(json, "measurement", w.measurement) == Read::bad) return std::nullopt;
    std::optional<std::int64_t> size;
    switch (int64(json, "width", size)) {
    case Read::bad: return std::nullopt;
    case Read::ok: w.width = *size; break;
    case Read::absent: break;
    }
    size.reset();
    switch (int64(json, "height", size)) {
    case Read::bad: return std::nullopt;
    case Read::ok: w.height = *size; break;
    case Read::absent: break;
    }
    if (const auto it = json.find("chartWindow"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        w.chartWindow = it->get<double>();
    }
    if (uuid(json, "netDeviceID", w.netDeviceID) == Read::bad) return std::nullopt;
    if (uuid(json, "siteID", w.siteID) == Read::bad) return std::nullopt;
    return w;
}

}  // namespace qv
