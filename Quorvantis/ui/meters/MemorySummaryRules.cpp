#include "Quorvantis/ui/meters/MemorySummaryRules.h"

#include <cmath>

#include "core/foundation/ValueFormatter.h"

namespace qv::memorysummary {

std::vector<MemorySummaryRow> rows(const std::vector<RecordVariable>& loaded,
                                   const std::map<std::string, std::vector<RecordPoint>>& series) {
    std::vector<MemorySummaryRow> result;
    for (const auto& variable : loaded) {
        MemorySummaryRow row;
        row.id = variable.id();
        row.name = variable.displayName();
        row.unit = variable.unit;
        double sum = 0;
        if (const auto found = series.find(row.id); found != series.end()) {
            for (const auto& point : found->second) {
                if (!point.hasValue()) continue;
                ++row.count;
                sum += point.value;
                // Only a strictly smaller or larger value replaces: the first occurrence keeps its time.
                if (!row.min || point.value < *row.min) row.min = point.value, row.minTime = point.time;
                if (!row.max || point.value > *row.max) row.max = point.value, row.maxTime = point.time;
            }
        }
        if (row.count > 0 && !variable.isCounter()) row.mean = sum / static_cast<double>(row.count);
        result.push_back(std::move(row));
    }
    return result;
}

MeasureUnit unitOf(const std::string& unit) {
    for (const auto candidate : allMeasureUnits)
        if (candidate != MeasureUnit::none && symbol(candidate) == unit) return candidate;
    return MeasureUnit::none;
}

std::string valueText(const std::optional<double>& value, const std::string& unit) {
    return ValueFormatter::string(value, unitOf(unit));
}

}  // namespace qv::memorysummary
