#pragma once
// What the main window's sidebar lists, in sections, with each entry's subtitle, its colour and
// its badge, worked out from plain inputs so that the rules are tested without a window. The
// window gathers the inputs from the live engines on every redraw (SidebarInputs::gather).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/power/PowerReading.h"
#include "Quorvantis/problems/UnifiedProblem.h"
#include "Quorvantis/base/ModernPage.h"

namespace qv {

class DeviceStore;
class NetworkMonitor;

enum class SidebarTone { secondary, red, orange };

struct SidebarEntry {
    enum class Kind { area, meter, dashboard, site };

    Kind kind = Kind::area;
    std::string title;
    std::string symbol;  // symbol name; empty for meter rows (they draw their own status dot)
    ModernPage page;
    std::optional<std::string> subtitle;
    SidebarTone tone = SidebarTone::secondary;
    int badge = 0;  // 0 shows no badge
    std::optional<std::string> meterID;  // meters only

    bool operator==(const SidebarEntry&) const = default;
};

struct SidebarSection {
    std::string header;  // empty for the first section
    std::vector<SidebarEntry> entries;
    bool operator==(const SidebarSection&) const = default;
};

// Everything the sidebar's rules read, taken from the engines at one moment.
struct SidebarInputs {
    std::vector<UnifiedProblem> problems;
    std::vector<std::pair<std::string, std::string>> meters;      // id, name; those with a monitor
    std::vector<std::pair<std::string, std::string>> dashboards;  // id, name
    std::size_t siteCount = 0;
    std::vector<PowerReading> powerReadings;  // meters first, then boards
    std::size_t meterCount = 0;               // configured meters
    std::size_t boardCount = 0;               // known power boards
    PowerUnitMode powerUnit = PowerUnitMode::kw;
    bool monitoring = false;
    std::size_t universes = 0;
    std::size_t conflictUniverses = 0;
    std::size_t nodes = 0;
    std::pair<std::size_t, std::size_t> onlineOfDevices{0, 0};
    std::size_t offlineDevices = 0;
    std::optional<std::size_t> patchFixtures;  // none while the patch is not part of the program
    std::optional<std::string> recordingName;
    std::optional<std::string> showProfile;
    bool simulatorsOn = false;
    bool clientMode = false;
    bool serverOffersDiscovery = false;

    static SidebarInputs gather(DeviceStore& store, const NetworkMonitor* net);
};

class SidebarEntries {
public:
    SidebarEntries() = delete;

    static std::vector<SidebarSection> of(const SidebarInputs& inputs);
    // Every entry of the sections, in order.
    static std::vector<SidebarEntry> flat(const std::vector<SidebarSection>& sections);

    // The single rules, also used by other views.
    static std::pair<std::string, SidebarTone> problemsSubtitle(const std::vector<UnifiedProblem>& problems);
    static int problemsBadge(const std::vector<UnifiedProblem>& problems);
    static std::string sitesSubtitle(std::size_t siteCount);
    static std::string powerSubtitle(const SidebarInputs& inputs);
    static std::string lightingSubtitle(const SidebarInputs& inputs);
    static std::string networkSubtitle(const SidebarInputs& inputs);

    static constexpr const char* settingsTitle = "Einstellungen";
};

}  // namespace qv
