#pragma once
// Which charts the memory window's history page draws and which counter its consumption page
// shows: plain functions over the loaded variables.
#include <optional>
#include <string>
#include <vector>

#include "core/meterweb/RecordVariable.h"

namespace qv {

struct MemoryChartGroup {
    std::string title;
    std::string unit;
    std::vector<RecordVariable> variables;
};

namespace memorycharts {

// One chart per unit: "W", "A", "V", the empty unit and "Wh" first, titled "Wirkleistung",
// "Strom", "Spannung", "cos φ" and "Zählerstände"; every other unit after them in the order of
// first appearance, titled with the unit itself. Units without a loaded variable get no chart.
std::vector<MemoryChartGroup> groups(const std::vector<RecordVariable>& loaded);

// The consumption page's counter: the one named by `counterID`, else the first counter; none
// without a loaded counter.
std::optional<RecordVariable> shownCounter(const std::vector<RecordVariable>& loaded,
                                           const std::optional<std::string>& counterID);

// The first loaded "_PLN[3]" (the total active power), integrated by the model.
std::optional<RecordVariable> totalPower(const std::vector<RecordVariable>& loaded);

}  // namespace memorycharts
}  // namespace qv
