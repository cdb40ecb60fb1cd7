#pragma once
// The tabs of the power area: which exist, which one shows for the stored choice ("power.hub"),
// and what a selection from the power overview asks for.
#include <string>
#include <vector>

namespace qv {

class PowerHubTabs {
public:
    PowerHubTabs() = delete;

    static constexpr const char* settingKey = "power.hub";
    static constexpr const char* overview = "\u00DCbersicht";
    // The marker ids with which the overview asks for the distributor and the UPS tab.
    static constexpr const char* boardSelectionID = "00000000-0000-0000-0000-0000000057A6";
    static constexpr const char* upsSelectionID = "00000000-0000-0000-0000-00000000B01B";

    // "Übersicht", "Anschlüsse", "Verteiler" (with boards), "Stromplan", "USV" (with a UPS).
    static std::vector<std::string> tabs(bool boardsKnown, bool upsPresent);
    // The stored tab when present, else "Übersicht" (the stored value stays).
    static std::string current(const std::string& stored, const std::vector<std::string>& tabs);

    // What a selection of the overview does: a tab to store, or the meter page to open.
    struct Selection {
        std::string tab;      // set for the two marker ids
        std::string meterID;  // set otherwise
    };
    static Selection select(const std::string& id);
};

}  // namespace qv
