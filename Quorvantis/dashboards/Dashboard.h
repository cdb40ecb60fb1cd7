#pragma once
// A user dashboard: a named page of widgets on a grid, with the meters chosen for it. Stored as one
// JSON array of these records under "dashboards.v1" by the meter store.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/dashboards/DashboardWidget.h"

namespace qv {

struct Dashboard {
    std::string id;  // canonical upper-case UUID text
    std::string name;
    std::vector<std::string> deviceIDs;  // the chosen meters, in the store's order
    std::vector<DashboardWidget> widgets;  // in display order

    // Widgets that could not be read (a kind this version does not know, a wrong type). They are
    // not shown, but kept as they were stored and written back after the readable widgets, so that
    // saving never erases them.
    std::vector<nlohmann::json> unreadableWidgets;

    bool operator==(const Dashboard&) const = default;

    // Keys "id", "name", "deviceIDs", "widgets", always present.
    nlohmann::ordered_json toJSON() const;
    // "widgets" must be an array; a missing or null "id", "name" or "deviceIDs" takes a fresh id,
    // "Dashboard" or the empty list; a present key of the wrong type makes the dashboard
    // unreadable (none). Widgets are read one by one.
    static std::optional<Dashboard> fromJSON(const nlohmann::json& json);

    // A new dashboard: the system overview when `network` is set; the total of the active power
    // and the comparison for more than one meter; a meter card per meter; for exactly one meter its
    // phase matrix, phasor and power curve; and the four network panels when `network` is set.
    static Dashboard makeDefault(const std::string& name, const std::vector<std::string>& devices, bool network);
};

}  // namespace qv
