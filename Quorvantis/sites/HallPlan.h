#pragma once
// The floor plan of the hall: its size in metres, the zones drawn on it and an optional background
// picture (a file name in the plan folder). The zones are kept in their record form until the plan
// editor types them.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qv {

struct HallPlan {
    std::string name = "Halle";
    double widthM = 60;
    double depthM = 40;
    nlohmann::json zones = nlohmann::json::array();  // HallZone records, in drawing order
    std::optional<std::string> background;
    double backgroundOpacity = 0.35;

    bool operator==(const HallPlan&) const = default;
};

}  // namespace qv
