#pragma once
// One widget of a user dashboard: what it shows, for which meter, measured value, network device or
// site, and how many grid columns and rows it spans.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Quorvantis/dashboards/WidgetKind.h"

namespace qv {

struct DashboardWidget {
    std::string id;  // canonical upper-case UUID text
    WidgetKind kind = WidgetKind::deviceCard;
    std::optional<std::string> deviceID;     // the meter, for kinds that need one
    std::optional<std::int64_t> measurement; // register address of the value, for kinds that need one
    std::int64_t width = 1;                  // columns; 99 spans the full width
    std::int64_t height = 1;                 // rows
    double chartWindow = 900;                // seconds of history a curve shows
    std::optional<std::string> netDeviceID;  // the switch or UPS of netSwitch and netUPS
    std::optional<std::string> siteID;       // the site shown, or the one a network kind is narrowed to

    bool operator==(const DashboardWidget&) const = default;

    // A widget of the kind with a fresh id and the kind's default size.
    static DashboardWidget make(WidgetKind kind);

    // Keys "id", "kind", "deviceID" (when set), "measurement" (when set), "width", "height",
    // "chartWindow", "netDeviceID" (when set), "siteID" (when set).
    nlohmann::ordered_json toJSON() const;
    // "kind" is required and must be one of the stored names; missing or null keys take their
    // defaults (a fresh id, the kind's size, 900 s); a key of the wrong type makes the widget
    // unreadable (none). Ids are read in either case and kept in upper case.
    static std::optional<DashboardWidget> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
