#pragma once
// The rows of the memory window's summary table: per loaded variable the number of finite values,
// the smallest and largest value with the time of their first occurrence, and the mean (none for
// a counter), over the whole loaded range.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/meters/MeasureUnit.h"
#include "core/meterweb/RecordPoint.h"
#include "core/meterweb/RecordVariable.h"
#include "platform/Clock.h"

namespace qv {

struct MemorySummaryRow {
    std::string id;
    std::string name;
    std::string unit;
    std::size_t count = 0;
    std::optional<double> min;
    std::optional<Clock::WallTime> minTime;
    std::optional<double> max;
    std::optional<Clock::WallTime> maxTime;
    std::optional<double> mean;

    // Sort keys: an absent value sorts below every number.
    static double sortKey(const std::optional<double>& value) {
        return value.value_or(-std::numeric_limits<double>::infinity());
    }
};

namespace memorysummary {

std::vector<MemorySummaryRow> rows(const std::vector<RecordVariable>& loaded,
                                   const std::map<std::string, std::vector<RecordPoint>>& series);

// The unit text as recorded read as a unit; `none` for any text that is not one of the known units.
MeasureUnit unitOf(const std::string& unit);

// The value text of a cell: the formatter's text, or its missing-value text.
std::string valueText(const std::optional<double>& value, const std::string& unit);

}  // namespace memorysummary
}  // namespace qv
