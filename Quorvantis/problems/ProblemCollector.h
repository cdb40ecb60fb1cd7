#pragma once
// The unified problem list of all areas, built afresh on every call: the active alarm rules and
// communication losses of the meters, then the open problems of the health engine, sorted with the
// unacknowledged, most severe and newest first. Acknowledgement routes one entry to its owner.
//
//   auto list = qv::ProblemCollector::all(store.allMonitors(), &net);
//   qv::ProblemCollector::acknowledge(list.front(), "Kabel getauscht", store);
//
// Main queue only. Networked power boards are not part of this build, so there is no board step.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/problems/HealthProblemSource.h"
#include "Quorvantis/problems/UnifiedProblem.h"

namespace qv {

class DeviceMonitor;
class DeviceStore;
class NetworkMonitor;

class ProblemCollector {
public:
    ProblemCollector() = delete;

    // The node address of the RDM device with the UID text, as the RDM scanner knows it; none when
    // the scanner does not list it.
    using RDMNodeLookup = std::function<std::optional<std::string>(const std::string& uid)>;

    // Behind the text of a meter's load problem while the meter is not online: the percentage is
    // that of its last reading.
    static constexpr const char* staleLoadSuffix = " \u2013 letzter Messwert, Messger\u00E4t offline";

    // `net` may be null (no network monitor: no device lookups). The health source defaults to the
    // installed one. A meter's load problem from the health engine is marked with `staleLoadSuffix`
    // while that meter is not online.
    static std::vector<UnifiedProblem> all(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors,
                                           const NetworkMonitor* net, const HealthProblemSource* health = nullptr,
                                           const RDMNodeLookup& rdm = {});

    // The entries of one meter, in gathering order (rules in configuration order, then the
    // communication loss).
    static std::vector<UnifiedProblem> ofMeter(const DeviceMonitor& monitor);
    // The entry of one health problem; the area, page and item key follow from its key.
    static UnifiedProblem ofHealth(const HealthProblem& problem, const NetworkMonitor* net, const RDMNodeLookup& rdm);
    // Stable sort: unacknowledged first, then higher severity, then later start (none = oldest).
    static void sort(std::vector<UnifiedProblem>& list);

    // Routes the acknowledgement: health problems by key with the note, meter alarms through the
    // events of the meter's alarm log (the note is not kept). Entries without a route change nothing.
    static void acknowledge(const UnifiedProblem& problem, const std::string& note, DeviceStore& store,
                            HealthProblemSource* health = nullptr);
};

}  // namespace qv
