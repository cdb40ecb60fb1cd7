#include "Quorvantis/ui/meters/MemoryChartRules.h"

#include <algorithm>
#include <utility>

namespace qv::memorycharts {

std::vector<MemoryChartGroup> groups(const std::vector<RecordVariable>& loaded) {
    static const std::pair<const char*, const char*> known[] = {
        {"W", "Wirkleistung"}, {"A", "Strom"}, {"V", "Spannung"}, {"", "cos φ"}, {"Wh", "Zählerstände"}};
    std::vector<MemoryChartGroup> result;
    for (const auto& [unit, title] : known) {
        MemoryChartGroup group{title, unit, {}};
        for (const auto& v : loaded)
            if (v.unit == unit) group.variables.push_back(v);
        if (!group.variables.empty()) result.push_back(std::move(group));
    }
    for (const auto& v : loaded) {
        const bool isKnown = std::any_of(std::begin(known), std::end(known), [&](const auto& k) { return v.unit == k.first; });
        if (isKnown) continue;
        auto found = std::find_if(result.begin(), result.end(), [&](const auto& g) { return g.unit == v.unit; });
        if (found == result.end()) result.push_back({v.unit, v.unit, {v}});
        else found->variables.push_back(v);
    }
    return result;
}

std::optional<RecordVariable> shownCounter(const std::vector<RecordVariable>& loaded,
                                           const std::optional<std::string>& counterID) {
    std::optional<RecordVariable> first;
    for (const auto& v : loaded) {
        if (!v.isCounter()) continue;
        if (counterID && v.id() == *counterID) return v;
        if (!first) first = v;
    }
    return first;
}

std::optional<RecordVariable> totalPower(const std::vector<RecordVariable>& loaded) {
    for (const auto& v : loaded)
        if (v.name == "_PLN[3]") return v;
    return std::nullopt;
}

}  // namespace qv::memorycharts
