#pragma once
// The four overview tiles that need more than a count: the UPS units (mains or battery, shortest
// runtime), the PTP clock, the IGMP queriers and the MAC addresses missing from the reference
// list. Pure functions of their inputs, cheap enough to run on every refresh.
//
//   auto ups = OverviewSummaries::ups(OverviewSummaries::upsReadings(config, states, localUPS));
//   ups.value;    // "2 / 3 am Netz"
//   ups.caption;  // "kürzeste Restlaufzeit 15 min"
#include "NetCore/localups/LocalUPS.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/base/StatusLevel.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/NetConfig.h"
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// The large value, the optional dot and the caption of one tile (empty caption: no caption line).
struct OverviewSummary {
    std::string value;
    std::optional<StatusLevel> level;
    std::string caption;
    bool operator==(const OverviewSummary&) const = default;
};

namespace OverviewSummaries {

inline constexpr const char* dash = "–";

// A number in whole units, the fraction dropped toward zero; none when it is not finite or does not
// fit a 64-bit integer, so that no such value reaches an integer conversion.
std::optional<long long> wholeNumber(double value);

// The UPS readings in order: the latest reading of every configured UPS device (monitored or not)
// that has one, then every UPS attached to this computer.
std::vector<UPSStatus> upsReadings(const NetConfig& config, const std::map<std::string, DeviceState>& states,
                                   const std::vector<LocalUPS::Entry>& localUPS);
// "–" without readings; else "<on mains> / <all> am Netz", red with any unit on battery, and the
// shortest runtime in whole minutes. Runtimes that are not finite numbers carry no figure and are left
// out; a shortest runtime beyond the integer range is written "–".
OverviewSummary ups(const std::vector<UPSStatus>& readings);

// The number of domains, red with several grandmasters in a domain, else the first grandmaster's
// readable name (`clockName`, identity -> text), else orange "kein Master".
OverviewSummary ptp(const std::vector<PTPDomainState>& domains, Clock::WallTime now,
                    const std::function<std::string(const std::string&)>& clockName);

// Adapters with a querier / listening adapters; red naming the flagged adapters without one.
OverviewSummary igmp(const std::vector<IGMPInterfaceState>& igmp, const std::set<std::string>& netFlags,
                     bool captureFailed);

// "keine Referenz", "alle bekannt" or "<n> unbekannt" (distinct ARP MACs not in the reference list).
std::string unknownCaption(const std::map<std::string, std::string>& knownMACs, const std::vector<ARPEntry>& arpTable);

}  // namespace OverviewSummaries

}  // namespace qv
