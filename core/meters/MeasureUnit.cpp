#include "core/meters/MeasureUnit.h"

#include <nlohmann/json.hpp>
#include <string>

namespace qv {

void to_json(nlohmann::json& json, MeasureUnit unit) { json = std::string(symbol(unit)); }

void from_json(const nlohmann::json& json, MeasureUnit& unit) {
    const auto& text = json.get_ref<const std::string&>();
    const auto found = measureUnitFromSymbol(text);
    if (!found) throw nlohmann::json::out_of_range::create(403, "unknown unit symbol", &json);
    unit = *found;
}

}  // namespace qv
