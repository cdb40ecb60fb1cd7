#include "Quorvantis/power/PowerHubTabs.h"

#include <algorithm>

namespace qv {

std::vector<std::string> PowerHubTabs::tabs(bool boardsKnown, bool upsPresent) {
    std::vector<std::string> out{overview, "Anschl\u00FCsse"};
    if (boardsKnown) out.emplace_back("Verteiler");
    out.emplace_back("Stromplan");
    if (upsPresent) out.emplace_back("USV");
    return out;
}

std::string PowerHubTabs::current(const std::string& stored, const std::vector<std::string>& tabs) {
    return std::find(tabs.begin(), tabs.end(), stored) != tabs.end() ? stored : std::string(overview);
}

PowerHubTabs::Selection PowerHubTabs::select(const std::string& id) {
    if (id == boardSelectionID) return {"Verteiler", {}};
    if (id == upsSelectionID) return {"USV", {}};
    return {{}, id};
}

}  // namespace qv
