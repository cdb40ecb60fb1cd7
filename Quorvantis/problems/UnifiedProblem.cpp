#include "Quorvantis/problems/UnifiedProblem.h"

#include "Quorvantis/base/UUIDText.h"

namespace qv {

std::string_view label(UnifiedProblem::Area area) {
    switch (area) {
    case UnifiedProblem::Area::power: return "Strom";
    case UnifiedProblem::Area::network: return "Netzwerk";
    case UnifiedProblem::Area::lighting: return "Licht";
    case UnifiedProblem::Area::services: return "Dienste";
    }
    return "Netzwerk";
}

std::optional<UnifiedProblem::Area> unifiedArea(std::string_view text) {
    for (auto area : {UnifiedProblem::Area::power, UnifiedProblem::Area::network, UnifiedProblem::Area::lighting,
                      UnifiedProblem::Area::services})
        if (label(area) == text) return area;
    return std::nullopt;
}

AckBatch AckBatch::of(std::vector<UnifiedProblem> problems) { return {UUIDText::random(), std::move(problems)}; }

}  // namespace qv
